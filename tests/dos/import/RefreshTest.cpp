// The main window's periodic refresh, on the window's thread and on a
// thread of its own, and the start-up refresh.
#include "CutShortSave.h"
#include "DosMinutes.h"
#include "RefreshFixture.h"
#include "ThreadsRefused.h"
#include "Waits.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "dos/import/Refresh.h"
#include "dos/load/RefreshLock.h"
#include "viewkit/RefreshHold.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QTimer>

using namespace dk;
using namespace dk::test;
using namespace dk::dosimport;

namespace {
using Refresh = RefreshTest;

class FakeSplash : public SplashFeedback {
public:
    void setStatus(const QString &text) override { status = text; statuses << text; }
    void setRange(int, int) override { ++ranges; }
    void setValue(int) override {}
    void hideProgress() override { hidden = true; }
    void remove() override { removed = true; }
    bool bringBack() override { broughtBack = true; return true; }
    QString status;
    QStringList statuses;
    int ranges = 0;
    bool hidden = false, removed = false, broughtBack = false;
};

} // namespace

TEST_F(Refresh, TheLoadsRunOffTheWindowsThreadAndLandOnIt)
{
    writeToday();
    // This connection holds the write transaction a while: the loads wait
    // for it on their own thread, and the window's thread goes on meanwhile.
    auto held = std::make_unique<db::Transaction>(db());
    db().exec(QStringLiteral("UPDATE CONCUR SET RECNUM = RECNUM"));
    int landings = 0;
    bool views = false;
    QThread *landedOn = nullptr;
    startPeriodicRefresh([&](bool refreshViews) {
        ++landings;
        views = refreshViews;
        landedOn = QThread::currentThread();
    });
    EXPECT_TRUE(refreshMustWait()) << "no second tick while the loads run";
    int windowEvents = 0;
    QTimer window;
    QObject::connect(&window, &QTimer::timeout, [&] { ++windowEvents; });
    window.start(10);
    test::waitUntil([&] { return windowEvents >= 20; });
    EXPECT_EQ(windowEvents, 20);
    EXPECT_EQ(landings, 0) << "the loads did not wait for the database";
    held->commit();
    held.reset();

    ASSERT_TRUE(test::waitUntil([&] { return landings > 0; }));
    EXPECT_EQ(landings, 1);
    EXPECT_TRUE(views);
    EXPECT_EQ(landedOn, QCoreApplication::instance()->thread());
    EXPECT_FALSE(refreshMustWait());
    EXPECT_EQ(count(QStringLiteral("JOBLOG")), 1);
    EXPECT_EQ(count(QStringLiteral("JOB")), 1);
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(Refresh, TheErrorsOfLoadsOnTheirOwnThreadAreShownOnTheWindowsThread)
{
    writeDos(QStringLiteral("00001234.dat"), lastRecordHeader(2, 35) + detailRecord("07", "13/45/07", "08:00", "09:30", "01:30", "01001"));
    writeDos(QStringLiteral("moda0827.07"), modaLine("07", "08:00", "09:30", "01:30", "00001234", "01001"));
    std::optional<bool> landed;
    startPeriodicRefresh([&](bool refreshViews) { landed = refreshViews; });
    ASSERT_TRUE(test::waitUntil([&] { return landed.has_value(); }));
    EXPECT_FALSE(*landed);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().startsWith(QStringLiteral("The following errors occurred while trying to refresh:\n\n")));
    EXPECT_TRUE(m_prompter.lastMessage().contains(QStringLiteral("00001234.dat")));
    EXPECT_EQ(count(QStringLiteral("MODA")), 0);
}

// The system gives the loads no thread: the refresh says so, in words that
// say a thread was refused (not memory, not the DOS files), loads nothing,
// and the next refresh runs.
TEST_F(Refresh, LoadsGivenNoThreadAreToldAndTheNextRefreshRuns)
{
    writeToday();
    std::optional<bool> landed;
    {
        ThreadsRefused noThreads;
        ASSERT_TRUE(noThreads.inPlace());
        startPeriodicRefresh([&](bool refreshViews) { landed = refreshViews; });
    }
    ASSERT_TRUE(test::waitUntil([&] { return landed.has_value(); }));
    EXPECT_FALSE(*landed);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().contains(
        QStringLiteral("Dravick could not start a thread while starting the refresh of the data of the DOS files in")))
        << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(count(QStringLiteral("JOBLOG")), 0);
    EXPECT_FALSE(refreshMustWait());

    landed.reset();
    startPeriodicRefresh([&](bool refreshViews) { landed = refreshViews; });
    ASSERT_TRUE(test::waitUntil([&] { return landed.has_value(); }));
    EXPECT_TRUE(*landed);
    EXPECT_EQ(count(QStringLiteral("JOBLOG")), 1);
}

TEST_F(Refresh, APeriodicRefreshWaitsWhileSomethingElseRuns)
{
    writeToday();
    {
        viewkit::RefreshHold saving;
        EXPECT_TRUE(refreshMustWait());
        EXPECT_FALSE(periodicRefresh());
        EXPECT_EQ(count(QStringLiteral("JOBLOG")), 0);
    }
    EXPECT_FALSE(refreshMustWait());
    EXPECT_TRUE(periodicRefresh());
    EXPECT_EQ(count(QStringLiteral("JOBLOG")), 1);
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(Refresh, PeriodicLoaderErrorsAreShownOnce)
{
    writeDos(QStringLiteral("Employee.dat"), QByteArray()); // not read by the periodic refresh
    writeDos(QStringLiteral("00001234.dat"), lastRecordHeader(2, 35) + detailRecord("07", "13/45/07", "08:00", "09:30", "01:30", "01001"));
    writeDos(QStringLiteral("moda0827.07"), modaLine("07", "08:00", "09:30", "01:30", "00001234", "01001"));
    EXPECT_FALSE(periodicRefresh());
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().startsWith(QStringLiteral("The following errors occurred while trying to refresh:\n\n")));
    EXPECT_EQ(count(QStringLiteral("MODA")), 0);
}

TEST_F(Refresh, StartupRefreshShowsItsProgressAndSaysDataRefreshed)
{
    writeToday();
    writeDos(QStringLiteral("Employee.dat"), employeeHeaderRecord(2) + employeeRecord(1, "07", "JANE DOE", "8"));
    FakeSplash splash;
    const StartupRefreshResult r = loadData(splash);
    EXPECT_TRUE(r.failure.ok());
    EXPECT_FALSE(r.endProgram);
    EXPECT_EQ(splash.status, QStringLiteral("Data Refreshed."));
    EXPECT_TRUE(splash.hidden);
    EXPECT_GT(splash.ranges, 0);
    EXPECT_TRUE(splash.statuses.contains(QStringLiteral("Finished loading data...")));
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPLID, NAME FROM EMPLOYEES")), QStringList{"07|JANE DOE"});
    EXPECT_EQ(count(QStringLiteral("JOB")), 1);
    EXPECT_FALSE(lockRow());
}

TEST_F(Refresh, StartupRefreshWhileAnotherStationRefreshesSaysSoAndLoadsNothing)
{
    writeToday();
    auto other = db::Database::open(state().dbPath);
    RefreshLock theirs(*other);
    ASSERT_TRUE(theirs.take());
    FakeSplash splash;
    const StartupRefreshResult r = loadData(splash);
    EXPECT_TRUE(r.failure.ok());
    EXPECT_FALSE(r.endProgram);
    EXPECT_EQ(splash.status, QStringLiteral("Another station is refreshing the data."));
    EXPECT_FALSE(splash.statuses.contains(QStringLiteral("Data Refreshed.")));
    EXPECT_EQ(count(QStringLiteral("JOBLOG")), 0);
    theirs.release();
}

// At a start, a file that stays under a journal's name is told with the
// other errors; what it holds back is not loaded, everything else is. Only
// one that holds nothing back is called not critical.
TEST_F(Refresh, StartupSaysWhatAJournalThatStaysHoldsBack)
{
    writeToday();
    const QString journal = path(QStringLiteral("data/dos-writes-0001.journal"));
    for (const StayingJournal &c : stayingJournals("moda0827.07")) {
        SCOPED_TRACE(c.file);
        plantJournalFile(journal, c.content);
        db().exec(QStringLiteral("DELETE FROM JOBLOG"));
        db().exec(QStringLiteral("DELETE FROM MODA"));
        forgetLoadedFiles();
        m_prompter.clear();
        m_prompter.answer(Prompter::Answer::Ok);
        FakeSplash splash;
        const StartupRefreshResult r = loadData(splash);
        EXPECT_TRUE(r.failure.ok());
        EXPECT_FALSE(r.endProgram);
        const QString q = m_prompter.lastMessage();
        EXPECT_TRUE(q.startsWith(QStringLiteral("The following errors occurred during initialization:\n\n") + (c.holdsBack ? "The journal of DOS writes " : "The file ") + journal))
            << q.toStdString();
        EXPECT_EQ(q.contains(QStringLiteral("These are not critical errors.")), !c.holdsBack) << q.toStdString();
        EXPECT_TRUE(q.endsWith(QStringLiteral("Proceed with Dravick?")));
        EXPECT_EQ(count(QStringLiteral("JOBLOG")), 1) << "the job log is loaded";
        EXPECT_EQ(count(QStringLiteral("MODA")), c.holdsBack ? 0 : 1) << "the day file is held back by the journal that names it";
    }
}

TEST_F(Refresh, StartupLoaderErrorsAskWhetherToGoOn)
{
    writeToday();
    writeDos(QStringLiteral("Employee.dat"), employeeHeaderRecord(9));
    for (const auto answer : {Prompter::Answer::Ok, Prompter::Answer::Cancel}) {
        m_prompter.clear();
        m_prompter.answer(answer);
        FakeSplash splash;
        const StartupRefreshResult r = loadData(splash);
        EXPECT_TRUE(r.failure.ok());
        EXPECT_EQ(r.endProgram, answer == Prompter::Answer::Cancel);
        EXPECT_TRUE(splash.removed);
        EXPECT_EQ(splash.broughtBack, answer == Prompter::Answer::Ok);
        const QString q = m_prompter.lastMessage();
        EXPECT_TRUE(q.startsWith(QStringLiteral("The following errors occurred during initialization:\n\n"))) << q.toStdString();
        // Employees failed; the three later loaders each add a line break.
        EXPECT_TRUE(q.contains(QStringLiteral("Employee.dat)\n\n\n\n\n\nThese are not critical errors. "))) << q.toStdString();
        EXPECT_TRUE(q.endsWith(QStringLiteral("Proceed with Dravick?")));
        EXPECT_EQ(count(QStringLiteral("JOBLOG")), 0);
        EXPECT_FALSE(lockRow());
    }
}

namespace {
// The roads by which a refresh tells the user what it met: the start-up
// refresh, and the periodic one on the window's thread and on its own.
enum class Road { Start, Periodic, PeriodicOnItsThread };

class RefreshNotices : public RefreshTest {
protected:
    struct Told {
        StartupRefreshResult start;
        FakeSplash splash;
        bool refreshViews = false;
    };
    // One refresh by road, its boxes answered as answers say, in turn.
    Told refresh(Road road, std::initializer_list<Prompter::Answer> answers = {})
    {
        Told t;
        for (const auto a : answers)
            m_prompter.answer(a);
        if (road == Road::Start) {
            t.start = loadData(t.splash);
        } else if (road == Road::Periodic) {
            t.refreshViews = periodicRefresh();
        } else {
            std::optional<bool> landed;
            startPeriodicRefresh([&](bool refreshViews) { landed = refreshViews; });
            EXPECT_TRUE(test::waitUntil([&] { return landed.has_value(); }));
            t.refreshViews = landed.value_or(false);
        }
        return t;
    }
    static QString heading(Road road)
    {
        return QStringLiteral("%1 could not judge all that a save cut short may have left in the DOS files:\n\n")
            .arg(road == Road::Start ? QStringLiteral("This start") : QStringLiteral("This refresh"));
    }
    // The box of a notice: its own heading and the notice's words, an
    // information box with OK alone and F1 to the help on saves cut short;
    // nothing of an error.
    static void expectNoticeBox(const ScriptedPrompter::Asked &box, Road road, const QString &notice)
    {
        EXPECT_TRUE(box.text.startsWith(heading(road))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(notice)) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("Check it with the DOS version"))) << box.text.toStdString();
        EXPECT_EQ(box.title, QStringLiteral("Save Cut Short"));
        EXPECT_EQ(box.icon, Prompter::Icon::Information);
        EXPECT_EQ(box.buttons, Prompter::Buttons::Ok);
        EXPECT_EQ(box.helpAnchor, QStringLiteral("save-cut-short"));
        EXPECT_EQ(box.helpAnchor, kCutShortHelp);
        for (const QString &error : {supportSentence(), QStringLiteral("Technical Support"), QStringLiteral("errors occurred"),
                                     QStringLiteral("not critical"), QStringLiteral("Proceed with Dravick?")})
            EXPECT_FALSE(box.text.contains(error)) << error.toStdString() << "\n" << box.text.toStdString();
    }
    // A shop whose DOS folder holds today's job and a save cut short that
    // the next take-back cannot judge; nothing of an earlier run remembered.
    QString cutShort()
    {
        writeToday();
        m_prompter.clear();
        forgetLoadedFiles();
        return leaveASaveCutShortToJudge(state().dbPath, m_dosDir, today());
    }
    QString errorLog()
    {
        QFile f(state().errorLog);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void SetUp() override
    {
        RefreshTest::SetUp();
        state().errorLog = path(QStringLiteral("dkerror.txt"));
    }

    const Road roads[3] = {Road::Start, Road::Periodic, Road::PeriodicOnItsThread};
};
} // namespace

// A take-back that cannot judge a record of a save cut short says so in its
// own words, in a box of its own: an information box whose heading says
// what it is, with F1 to the help on saves cut short, never the words of
// an error, a support request or a question. The refresh goes on as usual,
// the record is left as it is, the error log keeps the notice, and the
// next refresh tells nothing more.
TEST_F(RefreshNotices, WhatATakeBackCannotJudgeIsToldAsThatNotAsAnError)
{
    for (const Road road : roads) {
        SCOPED_TRACE(int(road));
        const QString notice = cutShort();
        const Told t = refresh(road);
        ASSERT_EQ(m_prompter.asked().size(), 1) << m_prompter.messages().join("\n----\n").toStdString();
        expectNoticeBox(m_prompter.asked().first(), road, notice);
        if (road == Road::Start) {
            EXPECT_TRUE(t.start.failure.ok());
            EXPECT_FALSE(t.start.endProgram);
            EXPECT_TRUE(t.splash.removed) << "the splash is not over the box";
            EXPECT_TRUE(t.splash.broughtBack);
            EXPECT_EQ(t.splash.status, QStringLiteral("Data Refreshed."));
        } else {
            EXPECT_TRUE(t.refreshViews);
        }
        EXPECT_EQ(count(QStringLiteral("JOBLOG")), 1) << "the refresh went on";
        EXPECT_EQ(minutesFileDays(m_dosDir).value(QStringLiteral("07|2007-08-27")), 157) << "the record is left as it is";
        EXPECT_TRUE(errorLog().contains(notice));

        m_prompter.clear();
        refresh(road);
        EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.messages().join("\n----\n").toStdString();
        QFile::remove(state().errorLog);
    }
}

// A notice and an error in one run: the notice first, in its own box (told
// once, it is never lost behind a question that may end the program), then
// the errors as they are told without it, with the support request and,
// at a start, the question whether to go on. The errors: a loader's (a
// detail file with a date no calendar has) and a journal of DOS writes that
// stays (it holds back the day file it names).
TEST_F(RefreshNotices, ANoticeAndErrorsOfOneRunAreToldApartTheNoticeFirst)
{
    const QString staying = path(QStringLiteral("data/dos-writes-0001.journal"));
    const struct {
        const char *error;
        std::function<void()> make;
        QString says;
    } errors[] = {
        {"a loader's error",
         [&] {
             writeDos(QStringLiteral("00001234.dat"),
                      lastRecordHeader(2, 35) + detailRecord("07", "13/45/07", "08:00", "09:30", "01:30", "01001"));
         },
         QStringLiteral("00001234.dat")},
        {"a journal that stays", [&] { plantJournalFile(staying, stayingJournals("moda0827.07").value(1).content); },
         QStringLiteral("The journal of DOS writes ") + staying},
    };
    for (const auto &e : errors) {
        for (const Road road : roads) {
            for (const auto answer : {Prompter::Answer::Ok, Prompter::Answer::Cancel}) {
                if (road != Road::Start && answer == Prompter::Answer::Cancel)
                    continue;
                SCOPED_TRACE(testing::Message() << e.error << ", road " << int(road) << ", answer " << int(answer));
                const QString notice = cutShort();
                e.make();
                const Told t = refresh(road, {Prompter::Answer::Ok, answer});
                const QList<ScriptedPrompter::Asked> asked = m_prompter.asked();
                ASSERT_EQ(asked.size(), 2) << m_prompter.messages().join("\n----\n").toStdString();
                expectNoticeBox(asked[0], road, notice);
                const ScriptedPrompter::Asked &box = asked[1];
                EXPECT_TRUE(box.text.contains(e.says)) << box.text.toStdString();
                EXPECT_FALSE(box.text.contains(notice)) << "the notice is told once, in its own box";
                EXPECT_TRUE(box.text.contains(supportSentence())) << box.text.toStdString();
                EXPECT_EQ(box.icon, Prompter::Icon::Warning);
                EXPECT_EQ(box.title, programTitle());
                if (road == Road::Start) {
                    EXPECT_TRUE(box.text.startsWith(QStringLiteral("The following errors occurred during initialization:\n\n")))
                        << box.text.toStdString();
                    EXPECT_TRUE(box.text.endsWith(QStringLiteral("Proceed with Dravick?")));
                    EXPECT_EQ(box.buttons, Prompter::Buttons::OkCancel);
                    EXPECT_EQ(t.start.endProgram, answer == Prompter::Answer::Cancel);
                    EXPECT_EQ(t.splash.broughtBack, answer == Prompter::Answer::Ok);
                } else {
                    EXPECT_TRUE(box.text.startsWith(QStringLiteral("The following errors occurred while trying to refresh:\n\n")))
                        << box.text.toStdString();
                    EXPECT_FALSE(box.text.contains(QStringLiteral("Proceed with Dravick?")));
                    EXPECT_EQ(box.buttons, Prompter::Buttons::Ok);
                }
                QFile::remove(staying);
            }
        }
    }
}
