/*
 * Asks the prompter's save dialog for a file name, passes it through the optional naming function,
 * refuses a name files::userFileName rejects by showing the failure, and asks before replacing a
 * file already there. Every cancel, refusal or kept file returns an empty string.
 */
#include "UserFileDialog.h"
#include "FailureBox.h"

#include "database/Messages.h"
#include "platform/Services.h"
#include "platform/files/PlainFile.h"
#include "platform/files/ShopFiles.h"
#include "platform/files/UserFolders.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"

#include <QFileInfo>

namespace dk::viewkit {

QString userFileToSave(const QString &title, const QString &fileName, const QString &filter, const QString &writing,
                       QWidget *parent, const std::function<QString(const QString &)> &named)
{
    const QString typed = prompter().saveFileName(title, files::offeredUserFile(fileName), filter, help::reportFiles(), parent);
    if (typed.isEmpty())
        return {};
    // The check and the replace question both use the mapped name, so "plan" turned into
    // "plan.pdf" by named is checked and asked about as "plan.pdf".
    const QString file = named ? named(typed) : typed;
    if (const Outcome name = files::userFileName(file, writing); !name.ok()) {
        showFailure(name, FailureKind::Error, help::reportFiles(), parent);
        return {};
    }
    // Any kind other than Absent counts as a file standing there; any answer but Yes keeps it and
    // returns empty.
    if (files::kindReached(file) != files::NameKind::Absent
        && prompter().message(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(file).fileName()),
                              programTitle(), help::reportFiles(), Prompter::Icon::Warning, Prompter::Buttons::YesNo, parent,
                              Prompter::Answer::No)
               != Prompter::Answer::Yes)
        return {};
    return file;
}

} // namespace dk::viewkit
