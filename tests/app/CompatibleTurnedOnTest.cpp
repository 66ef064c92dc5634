// Compatible mode turned on in System Settings while the program runs
// stand-alone: the program finds the DOS folder only as it starts. The
// dialog says so as it closes; until the next start a booking that must go
// to the DOS files is refused in words that say what to do (no error number,
// no call to support), nothing of it is written and it stays on the card;
// what reads the DOS files has no folder to read: Refresh Selected Data
// Items and Terminal Status say so, the periodic refresh waits quietly, and
// nothing is read from the folder the program was started in.
#include "ProgramFixture.h"
#include "WhenModal.h"
#include "WidgetDriver.h"

#include "database/ProgramState.h"
#include "dos/files/DosFiles.h"
#include "platform/db/Database.h"
#include "shell/MainWindow.h"
#include "shell/ShellState.h"
#include "viewkit/HostedView.h"
#include "viewkit/SettingsKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>

using namespace dk;
using test::WidgetDriver;

namespace {

class CompatibleTurnedOn : public test::ProgramAtDefaultSize {
protected:
    int count(const char *sql)
    {
        return db::Database::open(path(QStringLiteral("data/hvdata.mdb")))->scalar(QString::fromLatin1(sql)).toInt();
    }
    // System Settings from the list bar: Run in Compatible Mode ticked, Close.
    void turnCompatibleModeOn()
    {
        test::whenModal(
            [](QWidget *dlg) {
                auto *mode = dlg->findChild<QCheckBox *>(QStringLiteral("chkMode"));
                ASSERT_TRUE(mode);
                ASSERT_FALSE(mode->isChecked());
                QTest::mouseClick(mode, Qt::LeftButton);
                auto *close = dlg->findChild<QAbstractButton *>(QStringLiteral("btnAction"));
                ASSERT_TRUE(close);
                QTest::mouseClick(close, Qt::LeftButton);
            },
            "dk::shell::SettingsDialog");
        clickListItem(w, QStringLiteral("SETTINGS"));
        reactivate();
    }
};

TEST_F(CompatibleTurnedOn, TheSettingsSayTheDosFolderComesWithTheNextStart)
{
    const struct {
        const char *stored; // the DOS folder given before ("" for none)
        const char *said;
    } cases[] = {
        {"", "Dravick asks for the DOS data folder at its next start."},
        {"/shop/dos/", "At its next start Dravick takes the DOS data folder /shop/dos/, given before."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        viewkit::writeSetting(viewkit::keys::OldMainDir, QString::fromLatin1(c.stored));
        state().mode = 0;
        turnCompatibleModeOn();
        ASSERT_TRUE(state().compatible());
        ASSERT_EQ(m_prompter.messages().size(), 1);
        const std::string said = m_prompter.lastMessage().toStdString();
        EXPECT_NE(said.find("does not know the DOS data folder"), std::string::npos) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_NE(said.find("close Dravick and start it again"), std::string::npos) << said;
        m_prompter.clear();
    }
}

TEST_F(CompatibleTurnedOn, UntilTheNextStartABookingIsRefusedInWordsThatSayWhatToDoAndNothingIsLost)
{
    turnCompatibleModeOn();
    ASSERT_TRUE(state().compatible());
    ASSERT_TRUE(state().dosDir.isEmpty());
    m_prompter.clear();
    const int time = count("SELECT count(*) FROM JOB"), paper = count("SELECT count(*) FROM INV"),
              minutes = count("SELECT count(*) FROM EMPL_SUMMARY");

    viewkit::HostedView *card = choose(QStringLiteral("TIMECARD"));
    ASSERT_TRUE(card);
    keyEmployeeAndJob(QStringLiteral("04"), QStringLiteral("1007"));
    WidgetDriver::press(Qt::Key_F4);
    keyEachWithEnter({"03001", "0900", "1000"});
    WidgetDriver::press(Qt::Key_F5);
    WidgetDriver::typeHere(QStringLiteral("0101"));
    WidgetDriver::press(Qt::Key_Return);
    WidgetDriver::typeHere(QStringLiteral("500"));
    WidgetDriver::press(Qt::Key_Return);

    ASSERT_EQ(m_prompter.messages().size(), 2);
    for (const QString &said : m_prompter.messages()) {
        SCOPED_TRACE(said.toStdString());
        EXPECT_TRUE(said.contains(QStringLiteral("compatible mode was turned on while Dravick ran stand-alone")));
        EXPECT_TRUE(said.contains(QStringLiteral("Close Dravick and start it again")));
        EXPECT_FALSE(said.contains(QStringLiteral("Error 76")));
        EXPECT_FALSE(said.contains(QStringLiteral("Technical Support")));
    }
    EXPECT_EQ(count("SELECT count(*) FROM JOB"), time);
    EXPECT_EQ(count("SELECT count(*) FROM INV"), paper);
    EXPECT_EQ(count("SELECT count(*) FROM EMPL_SUMMARY"), minutes);
    // Both bookings stay on the card as typed.
    EXPECT_EQ(WidgetDriver::box(card, QStringLiteral("txtTimeIn"))->displayText().toStdString(), "09:00");
    EXPECT_EQ(WidgetDriver::box(card, QStringLiteral("txtTimeOut"))->displayText().toStdString(), "10:00");
    EXPECT_EQ(WidgetDriver::label(card, QStringLiteral("lblElapsed")).toStdString(), "01:00");
    EXPECT_EQ(WidgetDriver::box(card, QStringLiteral("txtQty"))->text().toStdString(), "500");
}

// What reads the DOS files when the user asks for it says that the folder
// comes with the next start: Refresh Selected Data Items (all items ticked,
// Refresh) and Terminal Status, which would otherwise list the terminal
// files of the folder the program was started in.
TEST_F(CompatibleTurnedOn, WhatReadsTheDosFilesSaysTheFolderComesWithTheNextStart)
{
    turnCompatibleModeOn();
    ASSERT_TRUE(state().compatible());
    for (const char *key : {"REFRESHITEMS", "TERMSTATUS"}) {
        SCOPED_TRACE(key);
        m_prompter.clear();
        if (QLatin1String(key) == QLatin1String("REFRESHITEMS")) {
            test::whenModal(
                [](QWidget *dlg) {
                    for (const char *button : {"bntAction0", "bntAction2"}) { // Select All, Refresh
                        auto *b = dlg->findChild<QAbstractButton *>(QString::fromLatin1(button));
                        ASSERT_TRUE(b);
                        QTest::mouseClick(b, Qt::LeftButton);
                    }
                },
                "dk::dosimport::RefreshDataDialog");
            clickListItem(w, QString::fromLatin1(key));
            reactivate();
        } else {
            ASSERT_TRUE(choose(QString::fromLatin1(key)));
        }
        EXPECT_EQ(m_prompter.messages().size(), 1);
        const std::string said = m_prompter.lastMessage().toStdString();
        EXPECT_NE(said.find("The DOS data folder is not known in this run"), std::string::npos) << said;
        EXPECT_NE(said.find("Close Dravick and start it again"), std::string::npos) << said;
    }
    EXPECT_TRUE(state().dosDir.isEmpty());
}

// The refresh reads no folder until the next start gives it one: not the
// folder the program was started in, whose DOS files (a job register with
// job 1007's old description) would otherwise be loaded over the database.
TEST_F(CompatibleTurnedOn, ThePeriodicRefreshReadsNoFolderUntilTheNextStart)
{
    turnCompatibleModeOn();
    ASSERT_TRUE(state().compatible());
    m_prompter.clear();
    QTemporaryDir startedIn;
    {
        auto db = db::Database::open(path(QStringLiteral("data/hvdata.mdb")));
        const auto job = db->first(QStringLiteral("SELECT * FROM JOBLOG WHERE JOB = '00001007'"));
        ASSERT_TRUE(job);
        ASSERT_TRUE(dos::writeDOSJobLog({startedIn.path() + QLatin1Char('/'), true, db.get()}, *job).ok());
        db->exec(QStringLiteral("UPDATE JOBLOG SET DESC = 'Changed here' WHERE JOB = '00001007'"));
    }
    struct WorkingFolder {
        QString was = QDir::currentPath();
        explicit WorkingFolder(const QString &to) { QDir::setCurrent(to); }
        ~WorkingFolder() { QDir::setCurrent(was); }
    } workingIn(startedIn.path());

    shell::shellState().refreshInterval = 1;
    w->refreshTick();
    ASSERT_TRUE(QTest::qWaitFor([this] { return w->status().isEmpty(); }, 20000)) << w->status().toStdString();
    settle();
    EXPECT_EQ(db::Database::open(path(QStringLiteral("data/hvdata.mdb")))
                  ->scalar(QStringLiteral("SELECT DESC FROM JOBLOG WHERE JOB = '00001007'"))
                  .toString()
                  .toStdString(),
              "Changed here");
    EXPECT_EQ(m_prompter.messages().join('|').toStdString(), "");
}

} // namespace
