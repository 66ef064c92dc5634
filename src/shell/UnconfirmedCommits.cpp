/*
 * Installs a teller for unconfirmed commits that writes each message to the error log at once and
 * queues it under a mutex, dropping repeats. The first message of a batch posts one queued call to
 * tellUntold on the application object. tellUntold then takes the whole batch and shows it in a
 * single warning box, with the messages joined by blank lines.
 */
#include "UnconfirmedCommits.h"

#include "database/ErrorLog.h"
#include "database/Messages.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/db/CommitOnTheDisk.h"
#include "platform/db/DbError.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"

#include <QCoreApplication>
#include <QMutex>
#include <QStringList>

namespace dk::shell {

namespace {
QMutex g_mutex;
QStringList g_untold;

void tellUntold()
{
    QStringList told;
    {
        const QMutexLocker lock(&g_mutex);
        // Swapping under the lock empties the list, so messages that arrive while the box is up
        // start a new batch and a new box.
        told.swap(g_untold);
    }
    if (!told.isEmpty())
        prompter().message(told.join(QStringLiteral("\n\n")), programTitle(), help::saveCutShort(), Prompter::Icon::Warning,
                           Prompter::Buttons::Ok);
}
} // namespace

void tellUnconfirmedCommitsInBoxes()
{
    db::setUnconfirmedCommitTeller([](const QString &words) {
        writeErrorLog(state().errorLog, db::err::Io, words, QStringLiteral("Commit"));
        bool first = false;
        {
            const QMutexLocker lock(&g_mutex);
            // A repeated text is still logged above but is not shown twice in the same batch.
            if (g_untold.contains(words))
                return;
            first = g_untold.isEmpty();
            g_untold << words;
        }
        // Only the message that makes the list non-empty posts the call, so one box covers
        // everything queued before the window's thread gets to it.
        if (first && QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), &tellUntold, Qt::QueuedConnection);
    });
}

} // namespace dk::shell
