// The DOS folder asked for by an action of the Data Files group on a
// stand-alone station that does not know it: a folder without costfile.dat
// is named as such, and Cancel leaves the action, not the program.
#include "ProgramFixture.h"
#include "WhenModal.h"
#include "WidgetDriver.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "shell/AccessCodes.h"
#include "shell/MainWindow.h"
#include "viewkit/HostedView.h"
#include "viewkit/SettingsKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>

using namespace dk;
using test::WidgetDriver;

namespace {

class DosFolderPrompt : public test::ProgramAtDefaultSize {
protected:
    // A folder with the DOS version's employee file but no costfile.dat.
    QString folderWithoutMarker()
    {
        const QString folder = path(QStringLiteral("notdos"));
        QDir().mkpath(folder);
        QFile f(folder + QStringLiteral("/Employee.dat"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64, ' '));
        return folder;
    }

    static QStringList employees()
    {
        QStringList out;
        for (const auto &r : state().db->query(QStringLiteral("SELECT EMPLID, NAME FROM EMPLOYEES ORDER BY EMPLID")))
            out << r.text(QStringLiteral("EMPLID")) + QLatin1Char('|') + r.text(QStringLiteral("NAME"));
        return out;
    }
};

TEST_F(DosFolderPrompt, CancelLeavesTheRefreshOrImportAndTheProgramGoesOn)
{
    const QString notDos = folderWithoutMarker();
    const QString prompt = QStringLiteral("Running in compatible mode.  Need to know where the old Varnicle is located.");
    const std::string noMarker = QStringLiteral("The folder %1/ holds no costfile.dat: it is not the DOS version's data folder.\n\n"
                                                "Please choose the folder that holds costfile.dat, or Cancel.")
                                     .arg(notDos)
                                     .toStdString();
    const QStringList before = employees();
    ASSERT_FALSE(before.isEmpty());

    // The user has a job on screen.
    ASSERT_TRUE(choose(QStringLiteral("DRAVICKSINGLE")));
    for (const char *key : {"REFRESHITEMS", "IMPORT"}) {
        SCOPED_TRACE(key);
        m_prompter.clear();
        const bool import = QLatin1String(key) == QLatin1String("IMPORT");
        if (!import) {
            test::whenModal(
                [](QWidget *dialog) {
                    WidgetDriver::click(dialog, QStringLiteral("bntAction0")); // Select All
                    WidgetDriver::click(dialog, QStringLiteral("bntAction2")); // Refresh
                },
                "dk::dosimport::RefreshDataDialog", w);
        } else {
            // The import's secondary access code, typed as the user types it.
            test::whenModal(
                [](QWidget *) {
                    WidgetDriver::typeHere(shell::defaultAccessCode());
                    WidgetDriver::press(Qt::Key_Return);
                },
                "dk::shell::AccessCodePrompt", w);
            m_prompter.answer(Prompter::Answer::Ok); // the import's warning
        }
        m_prompter.answerText(notDos);    // a folder without costfile.dat
        m_prompter.answerText(QString()); // then Cancel
        clickListItem(w, QString::fromLatin1(key));
        reactivate();

        EXPECT_EQ(folderPrompts().join('|').toStdString(), QStringList({prompt, prompt}).join('|').toStdString());
        QStringList messages = m_prompter.messages();
        if (import && !messages.isEmpty() && messages.first().startsWith(QLatin1String("WARNING")))
            messages.removeFirst();
        EXPECT_EQ(messages.join('|').toStdString(), noMarker);
        EXPECT_TRUE(m_prompter.scriptDone());
        EXPECT_EQ(m_ends, 0) << "the program was ended";
        // Nothing loaded, nothing stored, the folder not kept.
        EXPECT_FALSE(m_settings->contains(viewkit::keys::OldMainDir)) << "the setting was written";
        ASSERT_TRUE(state().db);
        EXPECT_EQ(employees().join('|').toStdString(), before.join('|').toStdString());
        EXPECT_TRUE(w->isVisible());
    }
    // The view the user had open is still there.
    viewkit::HostedView *view = choose(QStringLiteral("DRAVICKSINGLE"));
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
}

} // namespace
