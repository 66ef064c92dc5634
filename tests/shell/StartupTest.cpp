// Start-up: one copy per user, the folders and run mode, the screen check,
// the database check and every way start-up ends.
#include "CapturedStderr.h"
#include "PlantedFiles.h"
#include "ShellFixture.h"
#include "Unreadable.h"
#include "Unwritable.h"

#include "database/ErrorLog.h"
#include "database/ProgramState.h"
#include "database/Repair.h"
#include "database/RepairFiles.h"
#include "dos/files/DosError.h"
#include "dos/files/DosFile.h"
#include "platform/clock/Clock.h"
#include "platform/db/Database.h"
#include "platform/files/OfdLock.h"
#include "platform/files/PlainFile.h"
#include "shell/AccessCodes.h"
#include "shell/AccessGuard.h"
#include "shell/DosRefresh.h"
#include "shell/MainWindow.h"
#include "shell/ShellState.h"
#include "shell/Splash.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRandomGenerator>

#include <optional>
#include <utility>

using namespace dk;
using namespace dk::shell;
using dk::test::ShellTest;
using Answer = Prompter::Answer;

namespace {

class StartupTest : public ShellTest {
protected:
    // Makes the parent folders first, so any path under the test area can be given. It writes one
    // byte, so the file is never empty. An ASSERT failure here returns only from this helper, not
    // from the calling test.
    void touch(const QString &file)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Reads a stored value through peek. The tests use it to see what start-up wrote back, and get
    // an empty string for a key never written.
    QString setting(const QString &key) const { return m_settings->peek(key); }
};

// Holding the instance lock from outside must stop start-up before it shows any window or asks any
// question. It must also write no settings and call no end routine.
TEST_F(StartupTest, SecondCopyEndsAtOnceWithoutShowingOrWritingAnything)
{
    useDataFolder(makeDataFolder());
    // Takes the same exclusive lock that start-up takes at lockPath(), as another running copy
    // would.
    files::LockFile other;
    ASSERT_TRUE(other.acquire(lockPath(), files::OfdLock::Kind::Exclusive));
    auto r = startup();
    EXPECT_EQ(r.outcome, StartupOutcome::AlreadyRunning);
    EXPECT_FALSE(r.window);
    EXPECT_TRUE(m_prompter.asked().isEmpty());
    EXPECT_EQ(currentSplash(), nullptr);
    // Both keys stay empty. A normal start writes Company back at once, as the next test shows, so
    // their absence proves start-up wrote nothing.
    EXPECT_TRUE(setting(QStringLiteral("Company")).isEmpty());
    EXPECT_TRUE(setting(QStringLiteral("Dravick/ErrPath")).isEmpty());
    // The second copy ends by its returned outcome, not through the end routine that m_ends
    // counts.
    EXPECT_EQ(m_ends, 0);

    // Once the lock is let go, the same settings start normally. So the refusal came from the lock
    // alone.
    other.release();
    auto again = startup();
    EXPECT_EQ(again.outcome, StartupOutcome::Running);
}

TEST_F(StartupTest, NormalStartOpensTheDatabaseAndShowsTheMainWindowWithTheSplashStillUp)
{
    int codeReads = 0;
    // Counts how often the access codes are read and checks each time that the shared database is
    // not open yet. Reading them after opening would fail the EXPECT inside.
    installAccessCodeReader([&] {
        ++codeReads;
        // the codes are read before the shared database object is opened
        EXPECT_FALSE(state().db);
    });
    const QString data = makeDataFolder();
    useDataFolder(data);
    auto r = startup();
    ASSERT_EQ(r.outcome, StartupOutcome::Running);
    ASSERT_TRUE(r.window);
    EXPECT_TRUE(r.window->isVisible());
    EXPECT_EQ(r.window->windowTitle(), QStringLiteral("T A M B E R L U N D    D R A V I C K"));
    EXPECT_EQ(r.window->title(), QStringLiteral("Welcome to Dravick"));
    EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();

    // state() is the shared program state that start-up fills in; the checks below cover the
    // folders, the mode and the defaults read.
    const auto &s = state();
    EXPECT_EQ(s.appDir, appDir());
    EXPECT_EQ(s.dataDir, data);
    EXPECT_EQ(s.dbPath, data + QStringLiteral("hvdata.mdb"));
    ASSERT_TRUE(s.db);
    EXPECT_TRUE(s.db->isOpen());
    // Mode 0 with an empty DOS folder is the stand-alone run. No first-run question comes up,
    // because useDataFolder set up the settings.
    EXPECT_EQ(s.mode, 0);
    EXPECT_TRUE(s.dosDir.isEmpty());
    EXPECT_EQ(s.breakCodes[5], QStringLiteral("99999"));
    EXPECT_EQ(s.company, QStringLiteral("YOUR COMPANY"));
    EXPECT_EQ(s.errorLog, data + QStringLiteral("dkerror.txt")) << "with no folder set, the log is in the data folder";
    EXPECT_EQ(codeReads, 1);
    EXPECT_EQ(shellState().helpFile, appDir() + QStringLiteral("help/index.html"));
    // Start-up shows the main window but leaves the splash up; both the flag and a live splash
    // object must be there.
    EXPECT_TRUE(shellState().splashUp);
    EXPECT_NE(currentSplash(), nullptr);
    EXPECT_FLOAT_EQ(state().materialMarkup, 30.0f);

    // defaults written back at first read
    EXPECT_EQ(setting(QStringLiteral("Company")), QStringLiteral("YOUR COMPANY"));
    // The log path falls back to the data folder in state, but the setting itself stays unwritten.
    EXPECT_TRUE(setting(QStringLiteral("Dravick/ErrPath")).isEmpty()) << "no folder is written for the log";
    EXPECT_EQ(setting(QStringLiteral("Dravick/Screen/AlwaysMaximize")), QStringLiteral("0"));
    EXPECT_EQ(setting(QStringLiteral("Dravick/Parameters/MatlMarkup")), QStringLiteral("30"));
    EXPECT_TRUE(setting(QStringLiteral("ProgramDir")).isEmpty());
    // stand-alone: no export tool
    EXPECT_TRUE(m_launcher.calls().isEmpty());
    // Moved into the fixture's member so the window outlives this test body.
    m_window = std::move(r.window);
}

// Each unusable log folder gives one information box naming both folders. The log then goes to the
// data folder while the setting is kept. A folder that can be written is used without a box.
TEST_F(StartupTest, AnErrorLogFolderThatCannotBeWrittenGivesWayToTheDataFolderOnce)
{
    // No one can make a folder below a plain file, whoever runs the test.
    touch(path(QStringLiteral("plain")));
    const QString data = makeDataFolder();
    const struct {
        const char *what;
        QString folder;
    } cases[] = {
        {"below a plain file", path(QStringLiteral("plain/logs/"))},
        {"not there", path(QStringLiteral("no-such-folder/"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Queued answers and recorded messages are cleared per case, so the message count of 1
        // belongs to this start-up only.
        m_prompter.clear();
        useDataFolder(data);
        // Put after useDataFolder, so the chosen folder is the only log folder start-up reads.
        m_settings->put(QStringLiteral("Dravick/ErrPath"), c.folder);
        auto r = startup();
        ASSERT_EQ(r.outcome, StartupOutcome::Running);
        ASSERT_EQ(m_prompter.messages().size(), 1) << m_prompter.lastMessage().toStdString();
        // %1 is the folder as stored, with its trailing slash. %2 is the data folder, which also
        // ends in a slash, so the file name follows directly.
        EXPECT_EQ(m_prompter.lastMessage(), QStringLiteral("The error log cannot be written in the folder %1 (setting "
                                                           "Dravick/ErrPath).\n\nErrors are logged in %2dkerror.txt instead.")
                                                .arg(c.folder, data));
        EXPECT_EQ(m_prompter.asked().last().icon, Prompter::Icon::Information);
        EXPECT_EQ(state().errorLog, data + QStringLiteral("dkerror.txt"));
        EXPECT_EQ(setting(QStringLiteral("Dravick/ErrPath")), c.folder) << "the setting stays";
        // The window, splash and instance lock are all let go before the next start-up. A held
        // instance lock would make it end as a second copy, as the first test shows.
        r.window.reset();
        removeSplash();
        releaseInstanceLock();
    }
    // A folder that can be written keeps the log, without a word.
    m_prompter.clear();
    // appDir() can be written, so the log goes there and no message is shown.
    m_settings->put(QStringLiteral("Dravick/ErrPath"), appDir());
    auto r = startup();
    ASSERT_EQ(r.outcome, StartupOutcome::Running);
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(state().errorLog, appDir() + QStringLiteral("dkerror.txt"));
    m_window = std::move(r.window);
}

// Installed where its own folder cannot be written, with no log folder set:
// the log is in the data folder, without a word, and what went wrong before
// start-up knew that folder is in it too.
TEST_F(StartupTest, WithNoLogFolderSetTheLogIsInTheDataFolderWithoutABox)
{
    const QString data = makeDataFolder();
    useDataFolder(data);
    // Held in an optional so the folder can be made writable again right after start-up, before
    // the log is written and read below.
    std::optional<test::Unwritable> readOnly;
    readOnly.emplace(appDir());
    // With no log path, the entry written next has nowhere to go yet. Start-up must keep it and
    // write it once the data folder is known.
    state().errorLog.clear();
    writeErrorLog(state().errorLog, 6, QStringLiteral("Overflow"), QStringLiteral("held")); // no place yet
    auto r = startup();
    readOnly.reset();
    ASSERT_EQ(r.outcome, StartupOutcome::Running);
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(state().errorLog, data + QStringLiteral("dkerror.txt"));
    EXPECT_TRUE(setting(QStringLiteral("Dravick/ErrPath")).isEmpty());
    // No log file appears in the unwritable program folder, so nothing was written there first.
    EXPECT_FALSE(QFile::exists(appDir() + QStringLiteral("dkerror.txt")));
    writeErrorLog(state().errorLog, 53, QStringLiteral("File not found"), QStringLiteral("later"));
    // The error number is zero-padded to six digits, so 6 is written as 000006. The context
    // follows in brackets.
    EXPECT_TRUE(errorLog().contains(QStringLiteral("-  000006-Overflow (held)"))) << errorLog().toStdString();
    EXPECT_TRUE(errorLog().contains(QStringLiteral("-  000053-File not found (later)"))) << errorLog().toStdString();
    m_window = std::move(r.window);
}

// The data folder is shared: another user puts a link to a private file of
// this station's user, or a FIFO, under the log's name. Start-up writes the
// lines it held through neither and waits on neither: it says on its
// error stream that it cannot write its log, without a box, and runs.
TEST_F(StartupTest, AnErrorLogThatIsALinkOrAFifoIsNeitherWrittenNorWaitedOn)
{
    const QString data = makeDataFolder();
    // The log's path in the data folder, where another name is planted in place of a regular file.
    const QString log = data + QStringLiteral("dkerror.txt");
    QDir().mkpath(path(QStringLiteral("home")));
    // A file outside the data folder that the link points at. untouched() later shows nothing
    // reached it through the link.
    test::VictimFile victim(path(QStringLiteral("home/.bashrc")));
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a link");
        QFile::remove(log);
        // The first pass plants a symbolic link to the victim file, the second a FIFO, each under
        // the log's own name.
        ASSERT_TRUE(fifo ? test::plantFifo(log) : test::plantLink(log, victim.path()));
        m_prompter.clear();
        useDataFolder(data);
        // The log path is cleared so the entry below is held until start-up knows the data folder,
        // then written to the planted name.
        state().errorLog.clear();
        writeErrorLog(state().errorLog, 53, QStringLiteral("File not found: x\necho planted"), QStringLiteral("held"));
        test::CapturedStderr said;
        StartupResult r;
        bool sprung = false;
        {
            // The watch lives only around the start-up call, and sprung() is read before it goes.
            // The flag therefore speaks of start-up alone.
            test::FifoWatch watch({log});
            r = startup();
            sprung = watch.sprung();
        }
        EXPECT_FALSE(sprung) << "start-up waited on the FIFO";
        EXPECT_EQ(r.outcome, StartupOutcome::Running);
        EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage().toStdString();
        EXPECT_TRUE(victim.untouched()) << victim.bytes().toStdString();
        // After start-up the planted name is still the same kind of entry, so it was neither
        // replaced nor removed.
        EXPECT_EQ(files::kindOf(log), fifo ? files::NameKind::Fifo : files::NameKind::Link);
        // The refusal goes to standard error, not to a box. That is why the message count above is
        // zero.
        EXPECT_TRUE(said.text().contains(QStringLiteral("the error log cannot be written: '%1' is ").arg(log))) << said.text().toStdString();
        EXPECT_TRUE(said.text().contains(QStringLiteral("-  000053-File not found: x\\necho planted (held)"))) << said.text().toStdString();
        r.window.reset();
        removeSplash();
        releaseInstanceLock();
    }
}

// Each answer to the screen question has its own ending. Yes starts the display settings program
// and ends. Cancel ends without it. No goes on to a normal start.
TEST_F(StartupTest, ScreenNotAt96DotsPerInchOffersTheDisplaySettings)
{
    struct Case { Answer answer; StartupOutcome outcome; int launched; int ends; };
    const Case cases[] = {
        {Answer::Yes, StartupOutcome::Ended, 1, 1},
        {Answer::Cancel, StartupOutcome::Ended, 0, 1},
        {Answer::No, StartupOutcome::Running, 0, 0},
    };
    useDataFolder(makeDataFolder());
    // Any value other than 96 brings up the question; 120 also appears in its text.
    m_dpi = 120;
    for (const Case &c : cases) {
        m_prompter.clear();
        m_ends = 0;
        // The launcher's calls build up over the loop, so only the calls added in this pass are
        // counted.
        const int before = int(m_launcher.calls().size());
        m_prompter.answer(c.answer);
        auto r = startup();
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(m_ends, c.ends);
        EXPECT_EQ(int(m_launcher.calls().size()) - before, c.launched);
        ASSERT_FALSE(m_prompter.asked().isEmpty());
        const auto first = m_prompter.asked().first();
        EXPECT_EQ(first.title, QStringLiteral("Halvorsten Tamberlund - Dravick"));
        EXPECT_EQ(first.buttons, Prompter::Buttons::YesNoCancel);
        EXPECT_EQ(first.icon, Prompter::Icon::Warning);
        EXPECT_EQ(first.text, QStringLiteral("Warning: \n\nYour system font size is set to 120 dpi.  This is not the\n"
                                             "standard font size.  Pramox, as well as other Windows\n"
                                             "applications, may not display properly.\n\n"
                                             "Do you want to change the font size now?"));
        // Only the No case returns a window; the ended cases have none to hide.
        if (r.window) {
            r.window->hide();
            r.window.reset();
        }
        removeSplash();
        releaseInstanceLock();
    }
    // Of the three answers only Yes launched a program, so the whole loop made exactly one call.
    ASSERT_EQ(m_launcher.calls().size(), 1);
    EXPECT_EQ(m_launcher.calls().first().program, QStringLiteral("gnome-control-center"));
}

TEST_F(StartupTest, FirstRunAnsweredNoRunsStandAloneWithoutAskingForTheDosFolder)
{
    const QString data = makeDataFolder();
    // NewDataDir is set, so the data folder is found. OldMainDir names a folder that does not
    // exist, and answering No must not look at it.
    m_settings->put(QStringLiteral("NewDataDir"), data);
    m_settings->put(QStringLiteral("OldMainDir"), path(QStringLiteral("nowhere")) + '/');
    m_prompter.answer(Answer::No);
    auto r = startup();
    ASSERT_EQ(r.outcome, StartupOutcome::Running);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.messages().first(),
              QStringLiteral("This is the first time running Dravick.\n\nDo you have the previous (DOS) version of Dravick?"));
    EXPECT_EQ(m_prompter.asked().first().buttons, Prompter::Buttons::YesNoCancel);
    // The first-run question defaults to No, which is the stand-alone run.
    EXPECT_EQ(m_prompter.asked().first().defaultButton, Answer::No);
    EXPECT_EQ(setting(QStringLiteral("Dravick/Mode")), QStringLiteral("0"));
    EXPECT_TRUE(state().dosDir.isEmpty());
    EXPECT_TRUE(folderPrompts().isEmpty());
    EXPECT_TRUE(m_launcher.calls().isEmpty());
    m_window = std::move(r.window);
}

// Cancel on the first-run question ends the program. The mode stays unwritten, so the next start
// asks again.
TEST_F(StartupTest, FirstRunCancelledEndsTheProgramWithoutWritingTheMode)
{
    m_settings->put(QStringLiteral("NewDataDir"), makeDataFolder());
    m_prompter.answer(Answer::Cancel);
    auto r = startup();
    EXPECT_EQ(r.outcome, StartupOutcome::Ended);
    EXPECT_EQ(m_ends, 1);
    // contains() rather than setting(), because an empty written value would also read as empty.
    EXPECT_FALSE(m_settings->contains(QStringLiteral("Dravick/Mode")));
    EXPECT_EQ(currentSplash(), nullptr);
}

TEST_F(StartupTest, FirstRunInCompatibleModeWithAStoredDosFolderWarnsOfTheMissingCodeFile)
{
    const QString dos = path(QStringLiteral("dos"));
    // The folder exists but holds neither marker file. A stored folder is taken as it is, so no
    // folder prompt comes up.
    QDir().mkpath(dos); // no costfile.dat and no dsadmin.ter: the stored folder is used untested
    m_settings->put(QStringLiteral("NewDataDir"), makeDataFolder());
    m_settings->put(QStringLiteral("OldMainDir"), dos);
    m_prompter.answer(Answer::Yes);
    auto r = startup();
    ASSERT_EQ(r.outcome, StartupOutcome::Running);
    EXPECT_EQ(setting(QStringLiteral("Dravick/Mode")), QStringLiteral("1"));
    EXPECT_EQ(state().dosDir, dos + '/');
    EXPECT_TRUE(folderPrompts().isEmpty());
    ASSERT_EQ(m_prompter.messages().size(), 2);
    // The second message warns of the missing code file and names the folder plus "/dsadmin.ter".
    // It comes after the first-run question.
    EXPECT_EQ(m_prompter.messages().at(1), QStringLiteral("Tamberlund Warning (0002):  Could not locate\n") + dos +
                                               QStringLiteral("/dsadmin.ter. \n\nWill create default values."));
    EXPECT_EQ(m_prompter.asked().at(1).icon, Prompter::Icon::Information);
    EXPECT_EQ(setting(QStringLiteral("OldMainDir")), dos); // not written back
    // No Windows helper program is started, and the error log has nothing to say of one.
    EXPECT_TRUE(m_launcher.calls().isEmpty());
    EXPECT_FALSE(errorLog().contains(QStringLiteral("-  000053-"))) << errorLog().toStdString();
    m_window = std::move(r.window);
}

TEST_F(StartupTest, DosFolderPromptRepeatsUntilAFolderHoldsTheMarkerFile)
{
    const QString wrong = path(QStringLiteral("wrong"));
    const QString dos = path(QStringLiteral("dos"));
    QDir().mkpath(wrong);
    // The marker is written in upper case, yet the folder is taken. So costfile.dat is looked up
    // without regard to case.
    touch(dos + QStringLiteral("/COSTFILE.DAT")); // DOS names are found without regard to case
    touch(dos + QStringLiteral("/dsadmin.ter"));
    m_settings->put(QStringLiteral("NewDataDir"), makeDataFolder());
    // Answers are used in order. Yes answers the first-run question and the wrong folder answers
    // the first prompt. Ok closes the box saying why it was not taken, and the right folder
    // answers the second prompt.
    m_prompter.answer(Answer::Yes);
    m_prompter.answerText(wrong);
    m_prompter.answer(Answer::Ok);
    m_prompter.answerText(dos);
    auto r = startup();
    ASSERT_EQ(r.outcome, StartupOutcome::Running);
    const QString text = QStringLiteral("Running in compatible mode.  Need to know where the old Varnicle is located.");
    EXPECT_EQ(folderPrompts(), (QStringList{text, text}));
    // The accepted folder is stored with a trailing slash: ".../dos" becomes ".../dos/".
    EXPECT_EQ(setting(QStringLiteral("OldMainDir")), dos + '/');
    EXPECT_EQ(state().dosDir, dos + '/');
    // the first-run question, then why the first folder was not taken
    ASSERT_EQ(m_prompter.messages().size(), 2);
    EXPECT_EQ(m_prompter.messages().at(1), QStringLiteral("The folder %1/ was not taken: it does not hold costfile.dat.\n\n"
                                                          "Please choose the folder that does.")
                                               .arg(wrong));
    m_window = std::move(r.window);
}

// In compatible mode a stored DOS folder that is gone is named once at start-up. After that,
// opening any DOS file fails with a message that names the folder.
TEST_F(StartupTest, MissingDosFolderIsNamedAtStartUpAndOnSave)
{
    const QString gone = path(QStringLiteral("gone")) + '/';
    useDataFolder(makeDataFolder());
    m_settings->put(QStringLiteral("Dravick/Mode"), QStringLiteral("1"));
    m_settings->put(QStringLiteral("OldMainDir"), gone);
    auto r = startup();
    ASSERT_EQ(r.outcome, StartupOutcome::Running);
    ASSERT_FALSE(m_prompter.messages().isEmpty());
    EXPECT_EQ(m_prompter.messages().first(),
              QStringLiteral("The DOS data folder %1 is missing.\n\nUntil the folder is there again, every save will be "
                             "refused: in compatible mode each change is written to the DOS version's files as well.")
                  .arg(gone));
    try {
        // Opening a file in the missing folder must throw. Reaching the next line means it opened
        // something.
        dos::DosFile file(dos::dosPath(state().dosDir, QStringLiteral("Dept.dat")), dos::DosFile::Mode::ReadWrite);
        ADD_FAILURE() << "opened a file in a missing folder";
    } catch (const dos::DosError &e) {
        // The error carries the path-not-found number, and its description repeats the folder
        // wording from the start-up message.
        EXPECT_EQ(e.number(), dos::err::PathNotFound);
        EXPECT_TRUE(e.description().contains(QStringLiteral("the DOS data folder %1 is missing").arg(gone)))
            << e.description().toStdString();
    }
    m_window = std::move(r.window);
}

// With no stored folder, the prompt asks where the database is. With a stored folder that is gone,
// it says it cannot find it. Either way a folder without hvdata.mdb is refused and the prompt
// repeats.
TEST_F(StartupTest, DatabaseFolderPromptsForMissingOrVanishedFolders)
{
    struct Case { QString stored; QString prompt; };
    const Case cases[] = {
        {QString(), QStringLiteral("Need to know where the Tamberlund Database is located.")},
        {QStringLiteral("gone"), QStringLiteral("Can't find the Tamberlund database.  Please specify.")},
    };
    const QString data = makeDataFolder();
    const QString empty = path(QStringLiteral("empty"));
    QDir().mkpath(empty);
    for (const Case &c : cases) {
        m_prompter.clear();
        m_settings->put(QStringLiteral("Dravick/Mode"), QStringLiteral("0"));
        if (c.stored.isEmpty())
            m_settings->remove(QStringLiteral("NewDataDir"));
        else
            m_settings->put(QStringLiteral("NewDataDir"), path(c.stored) + '/');
        // The queue runs in order: the empty folder, Ok on the not-taken box, then the real
        // folder.
        m_prompter.answerText(empty); // no hvdata.mdb there: told why, and asked again
        m_prompter.answer(Answer::Ok);
        m_prompter.answerText(data.chopped(1)); // chosen without the trailing "/"
        auto r = startup();
        ASSERT_EQ(r.outcome, StartupOutcome::Running);
        // The same prompt text comes up twice, once before and once after the refused folder.
        EXPECT_EQ(folderPrompts(), (QStringList{c.prompt, c.prompt}));
        EXPECT_EQ(m_prompter.lastMessage(), QStringLiteral("The folder %1/ was not taken: it does not hold hvdata.mdb.\n\n"
                                                           "Please choose the folder that does.")
                                                .arg(empty));
        EXPECT_EQ(setting(QStringLiteral("NewDataDir")), data);
        EXPECT_EQ(state().dbPath, data + QStringLiteral("hvdata.mdb"));
        r.window->hide();
        r.window.reset();
        removeSplash();
        releaseInstanceLock();
    }
}

// An empty text answer is a cancelled folder browser. Cancel on the retry question ends the
// program after a closing message, with nothing stored and nothing logged.
TEST_F(StartupTest, CancelledFolderBrowserThatIsNotRetriedEndsTheProgram)
{
    m_settings->put(QStringLiteral("Dravick/Mode"), QStringLiteral("0"));
    m_prompter.answerText(QString());
    m_prompter.answer(Answer::Cancel);
    auto r = startup();
    EXPECT_EQ(r.outcome, StartupOutcome::Ended);
    EXPECT_EQ(m_ends, 1);
    EXPECT_EQ(m_prompter.lastMessage(), QStringLiteral("This will terminate this application."));
    EXPECT_TRUE(setting(QStringLiteral("NewDataDir")).isEmpty());
    EXPECT_TRUE(errorLog().isEmpty());
}

// A data folder without hvdata.mdb gives a Yes/No question. No ends the program with the setting
// kept. Yes leads to the folder prompt and a normal start in the chosen folder. No case creates a
// file there or calls anything damaged.
TEST_F(StartupTest, FolderWithoutTheDatabaseSaysSoAndOffersToChooseTheFolderAgain)
{
    const QString data = makeDataFolder();
    const struct {
        const char *folder;
        const char *otherFile; // what the folder holds instead ("" for nothing)
        bool chooseAgain;
    } cases[] = {
        {"nodb", "", false},
        {"renamed", "jobs.mdb", false},
        {"elsewhere", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        m_prompter.clear();
        m_ends = 0;
        const QString folder = path(QString::fromLatin1(c.folder)) + '/';
        QDir().mkpath(folder);
        // Tests for an empty C string: only the "renamed" case writes another file into the
        // folder.
        if (*c.otherFile)
            touch(folder + QString::fromLatin1(c.otherFile));
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        useDataFolder(folder);
        m_prompter.answer(c.chooseAgain ? Answer::Yes : Answer::No);
        if (c.chooseAgain)
            m_prompter.answerText(data);
        auto r = startup();
        ASSERT_FALSE(m_prompter.messages().isEmpty());
        EXPECT_EQ(m_prompter.messages().first(), QStringLiteral("There is no hvdata.mdb in the folder %1.\n\nDo you want to choose "
                                                                "the folder that holds the Tamberlund database?")
                                                     .arg(folder));
        EXPECT_EQ(m_prompter.asked().first().buttons, Prompter::Buttons::YesNo);
        // Nothing is made in the folder, and nothing is called damaged.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        EXPECT_EQ(m_prompter.messages().filter(QStringLiteral("damaged")), QStringList());
        if (c.chooseAgain) {
            ASSERT_EQ(r.outcome, StartupOutcome::Running) << m_prompter.lastMessage().toStdString();
            // The stored folder was set, so the prompt is the "can't find" wording, shown once.
            EXPECT_EQ(folderPrompts(), QStringList{QStringLiteral("Can't find the Tamberlund database.  Please specify.")});
            EXPECT_EQ(setting(QStringLiteral("NewDataDir")), data);
            EXPECT_EQ(state().dbPath, data + QStringLiteral("hvdata.mdb"));
            EXPECT_TRUE(state().db);
            r.window->hide();
            r.window.reset();
            removeSplash();
            releaseInstanceLock();
        } else {
            EXPECT_EQ(r.outcome, StartupOutcome::Ended);
            EXPECT_EQ(m_ends, 1);
            EXPECT_EQ(m_prompter.messages().size(), 1);
            EXPECT_EQ(setting(QStringLiteral("NewDataDir")), folder);
            EXPECT_FALSE(state().db);
            EXPECT_EQ(currentSplash(), nullptr);
        }
    }
}

// A database start-up cannot write stops start-up with one critical box. The box names the file
// and the reason. No repair, backup or journal is made, and the file's bytes stay the same.
TEST_F(StartupTest, ADatabaseThatCannotBeWrittenIsNamedAndNeitherRepairedNorTouched)
{
    const struct {
        const char *locked; // what is made unwritable: "file" or "folder"
        const char *why;
    } cases[] = {
        {"file", "the file does not allow changes"},
        {"folder", "its folder %1 does not allow new files"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locked);
        m_prompter.clear();
        m_ends = 0;
        const QString folder = makeDataFolder(QString::fromLatin1(c.locked));
        const QString db = folder + QStringLiteral("hvdata.mdb");
        useDataFolder(folder);
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        f.close();
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        test::Unwritable unwritable(QLatin1String(c.locked) == QLatin1String("file") ? db : folder.chopped(1));
        // When the Unwritable helper could not take hold, the case cannot be shown and the test is
        // skipped with its reason.
        if (!unwritable.held())
            GTEST_SKIP() << unwritable.why().toStdString();
        auto r = startup();
        EXPECT_EQ(r.outcome, StartupOutcome::Ended);
        EXPECT_EQ(m_ends, 1);
        ASSERT_EQ(m_prompter.messages().size(), 1) << m_prompter.messages().join(QStringLiteral(" | ")).toStdString();
        const QString text = m_prompter.lastMessage();
        // "%1" in the case text is replaced by the folder without its slash. The file case has no
        // "%1", so its text stays as written.
        const QString why = QString::fromLatin1(c.why).replace(QStringLiteral("%1"), folder.chopped(1));
        // Only the start and the end are fixed; the part between the brackets is not checked.
        EXPECT_TRUE(text.startsWith(QStringLiteral("The database file %1 cannot be written: %2 (").arg(db, why)))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("then start Dravick again.\n\nApplication terminated."))) << text.toStdString();
        EXPECT_EQ(m_prompter.asked().first().icon, Prompter::Icon::Critical);
        EXPECT_FALSE(state().db);
        // No repair, no backup, no journal: the folder and the file are as they were.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes);
        f.close();
    }
}

// Bytes that are no text, seeded so that every run writes the same.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

// A settings file of random bytes, or one the user cannot read, is not taken
// for a first start unsaid: the message names it and where it is kept, the
// first-start questions follow, and the new settings go beside the old file.
TEST_F(StartupTest, ASettingsFileThatCannotBeReadIsNamedAndKeptBesideTheNewOne)
{
    // A settings file that cannot be used is named in a box and renamed with ".unreadable" added.
    // Start-up then goes on as a first start and writes the answers into a new file at the old
    // name.
    const struct {
        const char *what;
        QByteArray bytes;
        bool unreadable;
        const char *problem;
    } cases[] = {
        {"random bytes", randomBytes(4096, 33), false, "it is not a settings file"},
        {"settings the user cannot read", "[Dravick]\nMode=0\n", true, "it cannot be read (Permission denied)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_prompter.clear();
        // Spaces in the case name become underscores for the folder and file: "random bytes" gives
        // "random_bytes.ini".
        const QString data = makeDataFolder(QString::fromLatin1(c.what).replace(' ', '_'));
        const QString ini = path(QString::fromLatin1(c.what).replace(' ', '_') + QStringLiteral(".ini"));
        {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        std::optional<test::Unreadable> unreadable;
        if (c.unreadable) {
            // The ini is made unreadable after it is written, and the case is skipped when that
            // cannot be held.
            unreadable.emplace(ini);
            if (!unreadable->held())
                GTEST_SKIP() << unreadable->why().toStdString();
        }
        // A new Settings object over the prepared file is installed, so start-up reads this file
        // and not the fixture's own.
        m_settings = std::make_unique<Settings>(ini);
        installSettings(m_settings.get());
        // The queue runs Ok for the unusable-settings box, No for the first-run question, then the
        // data folder for the folder prompt.
        m_prompter.answer(Answer::Ok);
        m_prompter.answer(Answer::No);   // no DOS version
        m_prompter.answerText(data);     // the data folder
        auto r = startup();
        ASSERT_EQ(r.outcome, StartupOutcome::Running) << m_prompter.lastMessage().toStdString();
        // The old file is kept under its own name with ".unreadable" added, e.g.
        // "random_bytes.ini.unreadable".
        const QString kept = ini + QStringLiteral(".unreadable");
        ASSERT_EQ(m_prompter.messages().size(), 2) << m_prompter.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(m_prompter.messages()[0], QStringLiteral("The settings file %1 cannot be used: %2.\n\nIt is kept as %3, and "
                                                           "Dravick starts with new settings, as on a first start.")
                                                .arg(ini, QLatin1String(c.problem), kept));
        EXPECT_TRUE(m_prompter.messages()[1].contains(QStringLiteral("Do you have the previous (DOS) version")));
        // The old file is kept as it was; the new one holds the answers.
        unreadable.reset();
        QFile old(kept);
        // The rename keeps the file's permissions, so it is made readable again before its bytes
        // are compared.
        old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);   // moved as it was, unreadable
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), c.bytes);
        // Each peek uses a fresh Settings over the new file at the old name, so the values come
        // from disk.
        EXPECT_EQ(Settings(ini).peek(QStringLiteral("Dravick/Mode")), QStringLiteral("0"));
        EXPECT_EQ(Settings(ini).peek(QStringLiteral("NewDataDir")), data);
        r.window->hide();
        r.window.reset();
        removeSplash();
        releaseInstanceLock();
    }
}

// A data folder the user cannot look into is named as such, not as a folder
// without the database.
TEST_F(StartupTest, ADataFolderThatCannotBeReadIsNamedAsSuch)
{
    const QString folder = makeDataFolder(QStringLiteral("locked"));
    useDataFolder(folder);
    test::Unreadable unreadable(folder.chopped(1));
    if (!unreadable.held())
        GTEST_SKIP() << unreadable.why().toStdString();
    // No to the offered folder choice ends start-up after that single box.
    m_prompter.answer(Answer::No);
    auto r = startup();
    EXPECT_EQ(r.outcome, StartupOutcome::Ended);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.lastMessage(), QStringLiteral("The folder %1 cannot be read (Permission denied), so the database hvdata.mdb "
                                                       "in it cannot be opened.\n\nDo you want to choose the folder that holds "
                                                       "the Tamberlund database?")
                                            .arg(folder));
}

// An empty hvdata.mdb, or one of random bytes, is named as no database and
// left as it is: no repair is tried and no backup or work file is made.
TEST_F(StartupTest, AFileThatIsNoDatabaseIsNamedAndNeitherRepairedNorCopied)
{
    // An empty file and a file of random bytes are each called no database, with a reason that
    // tells them apart. No repair is tried and no copy is made, so the folder listing and the
    // bytes stay the same.
    const struct {
        const char *what;
        QByteArray bytes;
        const char *why;
    } cases[] = {
        {"empty", QByteArray(), "it is empty"},
        {"random", randomBytes(20000, 7), "it holds no database"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_prompter.clear();
        m_ends = 0;
        const QString folder = makeDataFolder(QString::fromLatin1(c.what));
        const QString db = folder + QStringLiteral("hvdata.mdb");
        useDataFolder(folder);
        {
            QFile f(db);
            // Truncate makes the empty case a zero-byte file even though makeDataFolder put a
            // database there.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        auto r = startup();
        EXPECT_EQ(r.outcome, StartupOutcome::Ended);
        EXPECT_EQ(m_ends, 1);
        ASSERT_EQ(m_prompter.messages().size(), 1) << m_prompter.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(m_prompter.lastMessage().startsWith(
            QStringLiteral("The file %1 is not a database: %2.\n\nIt is left as it is.").arg(db, QLatin1String(c.why))))
            << m_prompter.lastMessage().toStdString();
        EXPECT_EQ(m_prompter.asked().first().icon, Prompter::Icon::Critical);
        EXPECT_FALSE(state().db);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes);
    }
}

// The stored mode is rounded to the nearest integer, with halves going to the even number: "0.5"
// gives 0 and "1.5" gives 2. Text that is no number gives 0.
TEST_F(StartupTest, StoredModeIsReadAsTheNearestInteger)
{
    struct Case { QString stored; int mode; };
    const Case cases[] = {{QStringLiteral("2"), 2}, {QStringLiteral("0.5"), 0}, {QStringLiteral("abc"), 0}, {QStringLiteral("1.5"), 2}};
    useDataFolder(makeDataFolder());
    for (const Case &c : cases) {
        m_settings->put(QStringLiteral("Dravick/Mode"), c.stored);
        auto r = startup();
        ASSERT_EQ(r.outcome, StartupOutcome::Running) << c.stored.toStdString();
        EXPECT_EQ(state().mode, c.mode) << c.stored.toStdString();
        // Only mode 1 is compatible, so a rounded 2 runs stand-alone as well.
        EXPECT_FALSE(state().compatible());
        EXPECT_TRUE(m_launcher.calls().isEmpty()); // any mode but 1 runs stand-alone
        r.window->hide();
        r.window.reset();
        removeSplash();
        releaseInstanceLock();
    }
}

TEST_F(StartupTest, ErrorInTheInitialisationIsLoggedAndStartUpStopsAtTheStartUpFixes)
{
    useDataFolder(makeDataFolder());
    // An overflow here breaks off the initialisation. The error is logged with its place, and the
    // remaining start-up fixes fail for want of a database.
    m_settings->put(QStringLiteral("Dravick/Mode"), QStringLiteral("99999")); // beyond 16 bits
    auto r = startup();
    // Stopped differs from Ended: no end routine is called, so m_ends stays 0.
    EXPECT_EQ(r.outcome, StartupOutcome::Stopped);
    EXPECT_FALSE(r.window);
    EXPECT_EQ(m_ends, 0);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("-  000006-Overflow (DKGlobal.Init)"))) << errorLog().toStdString();
    // the rest of the initialisation was skipped: no database, so the start-up fixes fail
    EXPECT_FALSE(state().db);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().endsWith(QStringLiteral("\n\nPlease Call Halvorsten Technical Support\nat 1-800-555-0142 for further assistance.")));
    // The splash is gone once start-up has stopped.
    EXPECT_EQ(currentSplash(), nullptr);
}

TEST_F(StartupTest, FailedStartUpFixTakesTheSplashDownBeforeItsErrorBox)
{
    const QString data = makeDataFolder();
    {
        // The database is opened and closed in its own block, so the changes are on disk before
        // start-up opens the file.
        auto db = db::Database::open(data + QStringLiteral("hvdata.mdb"));
        db->exec(QStringLiteral("DELETE FROM STOCK WHERE STOCKID = '9999'"));
        db->exec(QStringLiteral("CREATE TRIGGER no_stock BEFORE INSERT ON STOCK BEGIN SELECT RAISE(ABORT, 'stock is closed'); END"));
    }
    useDataFolder(data);
    bool splashUpAtMessage = true;
    // Records whether the splash still exists when the first box comes up. It must already be
    // down.
    m_prompter.onNext([&] { splashUpAtMessage = currentSplash() != nullptr; });
    auto r = startup();
    EXPECT_EQ(r.outcome, StartupOutcome::Stopped);
    EXPECT_FALSE(splashUpAtMessage);
    EXPECT_FALSE(shellState().splashUp);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().startsWith(QStringLiteral("While updating the MODA table, Error ")));
    EXPECT_TRUE(m_prompter.lastMessage().contains(QStringLiteral("stock is closed\n\nPlease Call Halvorsten Technical Support")));
}

// A DosRefresh that counts its start-up calls and drives the splash progress. It notes what the
// splash shows, then returns whatever result the test has set.
class FakeRefresh : public DosRefresh {
public:
    StartupResult result;
    int startups = 0;
    bool splashWasUp = false;
    StartupResult loadAtStartup(SplashProgress &splash) override
    {
        ++startups;
        // A null splash here would mean the refresh ran after the splash was taken down.
        splashWasUp = currentSplash() != nullptr;
        splash.setRange(0, 10);
        splash.setValue(5);
        splash.setStatus(QStringLiteral("Loading stock..."));
        if (currentSplash()) {
            // isVisibleTo asks whether the label would be shown as part of the splash, independent
            // of whether the splash itself is on screen.
            statusShown = currentSplash()->statusLabel()->isVisibleTo(currentSplash());
            statusText = currentSplash()->statusLabel()->text();
        }
        // A default result lets start-up go on. A set failure or endProgram makes start-up stop or
        // end, as the last test shows.
        return result;
    }
    bool periodicRefresh() override { return false; }
    void refreshItems() override {}
    void importDataFiles() override {}
    bool statusShown = false;
    QString statusText;
};

// Overwrites the first page of a table in the data folder's database.
void damageTable(const QString &dbFile, const QString &table)
{
    qint64 root = 0;
    {
        auto db = db::Database::open(dbFile);
        db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        // rootpage counts from 1, so with 4096-byte pages a root of 3 starts at byte (3 - 1) *
        // 4096 = 8192.
        root = db->scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {table}).toLongLong();
    }
    QFile f(dbFile);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek((root - 1) * 4096);
    // The whole page is filled with one fixed byte, so the table's root page can no longer be read
    // as a page.
    f.write(QByteArray(4096, '\x5a'));
}

// Damage in two tables makes the start-up repair lose rows. Start-up still runs, with one box
// saying records were lost and an entry in the error log.
TEST_F(StartupTest, AStartUpRepairThatLosesRowsSaysSoAndLogsIt)
{
    const QString data = makeDataFolder();
    useDataFolder(data);
    damageTable(data + QStringLiteral("hvdata.mdb"), QStringLiteral("TESTDB"));
    damageTable(data + QStringLiteral("hvdata.mdb"), QStringLiteral("JOB"));
    auto r = startup();
    ASSERT_EQ(r.outcome, StartupOutcome::Running) << m_prompter.lastMessage().toStdString();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.messages().first().startsWith(
        QStringLiteral("Data files repaired, but some records could not be read and were not recovered.")))
        << m_prompter.messages().first().toStdString();
    EXPECT_TRUE(errorLog().contains(QStringLiteral("could not read some records"))) << errorLog().toStdString();
    m_window = std::move(r.window);
}

// Damage found while the start-up fixes run leads to a repair question. No stops start-up with the
// fix's error, and Yes repairs and runs.
TEST_F(StartupTest, DamageMetByTheStartUpFixesOffersTheRepairThere)
{
    for (const bool repair : {false, true}) {
        SCOPED_TRACE(repair ? "repaired" : "declined");
        const QString data = makeDataFolder(repair ? QStringLiteral("yes") : QStringLiteral("no"));
        useDataFolder(data);
        damageTable(data + QStringLiteral("hvdata.mdb"), QStringLiteral("CONCUR"));
        m_prompter.clear();
        m_prompter.answer(repair ? Answer::Yes : Answer::No);
        // The question comes up in front: no window of the program is up
        // to stand over it (the splash stays on top of every other window).
        QStringList upWhenAsked{QStringLiteral("(not asked)")};
        m_prompter.onNext([&] {
            upWhenAsked.clear();
            // Collects the class name of each visible top-level window when the question is asked.
            // The list must be empty.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    upWhenAsked << QString::fromLatin1(w->metaObject()->className());
        });
        auto r = startup();
        ASSERT_FALSE(m_prompter.messages().isEmpty());
        EXPECT_TRUE(m_prompter.messages().first().startsWith(
            QStringLiteral("The database file %1hvdata.mdb is damaged:").arg(data)))
            << m_prompter.messages().first().toStdString();
        EXPECT_EQ(m_prompter.asked().first().buttons, Prompter::Buttons::YesNo);
        EXPECT_EQ(upWhenAsked.join(QStringLiteral(", ")).toStdString(), "") << "windows up over the question";
        if (repair) {
            ASSERT_EQ(r.outcome, StartupOutcome::Running) << m_prompter.lastMessage().toStdString();
            m_window = std::move(r.window);
        } else {
            EXPECT_EQ(r.outcome, StartupOutcome::Stopped);
            EXPECT_TRUE(m_prompter.lastMessage().startsWith(QStringLiteral("While updating the MODA table, Error 3343")));
        }
    }
}

// A clock that takes one step the next time it is read.
class ClockWithStep : public Clock {
public:
    QDateTime now() const override
    {
        if (auto step = std::exchange(m_step, {}))
            step();
        return m_fixed.now();
    }
    // Mutable, because now() is const yet must clear the step it runs.
    mutable std::function<void()> m_step;
    FixedClock m_fixed;
};

// Another station takes the file alone once start-up has checked it (the
// check reads the clock while it holds the file), or once the repair that
// start-up offers has let go of it: the shared connection cannot be opened.
// The user is told why the program cannot go on and chooses to try again,
// and start-up goes on, or to end it.
TEST_F(StartupTest, ADatabaseThatCannotBeOpenedAsksToRetryOrEnd)
{
    // The file is taken away either right after the check or right after the repair. Retry then
    // opens it once it is free again, while Cancel ends the program.
    const struct {
        const char *name;
        bool afterRepair;
        Answer answer;
        StartupOutcome outcome;
    } cases[] = {
        {"checked", false, Answer::Retry, StartupOutcome::Running},
        {"checkedThenEnded", false, Answer::Cancel, StartupOutcome::Ended},
        {"repaired", true, Answer::Retry, StartupOutcome::Running},
        {"repairedThenEnded", true, Answer::Cancel, StartupOutcome::Ended},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString data = makeDataFolder(QString::fromLatin1(c.name));
        useDataFolder(data);
        const QString lock = db::Database::lockFilePath(data + QStringLiteral("hvdata.mdb"));
        m_prompter.clear();
        m_ends = 0;
        // The other station's lock file stands in the place of the one the
        // check holds, which sees nothing of it.
        files::LockFile otherStation;
        // The lock file is removed and a new one at the same path is held exclusively. The check's
        // lock stays on the removed file and sees nothing of it.
        auto takeTheFile = [&] {
            QFile::remove(lock);
            ASSERT_TRUE(otherStation.acquire(lock, files::OfdLock::Kind::Exclusive));
        };
        // The check reads the clock first while it holds the file; the
        // repair reads it when it logs the records it could not read.
        ClockWithStep clock;
        installClock(&clock);
        if (c.afterRepair) {
            damageTable(data + QStringLiteral("hvdata.mdb"), QStringLiteral("CONCUR"));
            m_prompter.answer(Answer::Yes);
            // After a repair, the step is armed only when the repair question comes up, so the
            // file is taken at the repair's clock read and not at the check's.
            m_prompter.onNext([&] { clock.m_step = takeTheFile; });
        } else {
            // Without a repair, the check's first clock read takes the file.
            clock.m_step = takeTheFile;
        }
        m_prompter.answer(c.answer);
        // The other station lets go while the retry-or-end box is shown, so Retry finds the file
        // free.
        m_prompter.onNext([&] { otherStation.release(); });
        m_prompter.answer(Answer::Ok); // the repair's own outcome, once the program runs on the file
        auto r = startup();
        // The fixture's clock is put back before the local clock goes out of scope at the end of
        // the pass.
        installClock(&m_clock);

        EXPECT_EQ(r.outcome, c.outcome) << m_prompter.lastMessage().toStdString();
        // With a repair, the retry box comes second, after the repair question; otherwise it is
        // the first box.
        const int at = c.afterRepair ? 1 : 0;
        ASSERT_GT(m_prompter.asked().size(), at);
        const auto &box = m_prompter.asked()[at];
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("The database could not be opened again: Error "))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("opened exclusively by another user"))) << box.text.toStdString();
        EXPECT_EQ(box.buttons, Prompter::Buttons::RetryCancel);
        const bool toldRepaired = c.afterRepair && c.answer == Answer::Retry;
        // With a repair and Retry, one more box follows: the repair's own result. Example:
        // repaired then retried gives 1 + 1 + 1 = 3 boxes.
        EXPECT_EQ(m_prompter.asked().size(), at + 1 + (toldRepaired ? 1 : 0)) << m_prompter.lastMessage().toStdString();
        if (toldRepaired)
            EXPECT_TRUE(m_prompter.lastMessage().startsWith(QStringLiteral("Data files repaired, but some records could not be read")))
                << m_prompter.lastMessage().toStdString();
        QFile log(state().errorLog);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().contains("(OpenSharedDatabase)"));
        if (c.answer == Answer::Retry) {
            ASSERT_TRUE(r.window);
            ASSERT_TRUE(state().db && state().db->isOpen());
            EXPECT_EQ(m_ends, 0);
            r.window->hide();
            r.window.reset();
            removeSplash();
            releaseInstanceLock();
        } else {
            EXPECT_FALSE(r.window);
            EXPECT_FALSE(state().db);
            EXPECT_EQ(m_ends, 1);
        }
        // The shared connection is dropped so the next case starts with no database held.
        state().db.reset();
    }
}

TEST_F(StartupTest, AnotherStationsRepairIsNoDamage)
{
    const QString data = makeDataFolder();
    useDataFolder(data);
    const QString dbFile = data + QStringLiteral("hvdata.mdb");
    files::LockFile repairing;
    ASSERT_TRUE(repairing.acquire(db::Database::lockFilePath(dbFile), files::OfdLock::Kind::Exclusive));
    auto r = startup();
    EXPECT_EQ(r.outcome, StartupOutcome::Ended);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().startsWith(QStringLiteral("The database file %1 is in use by another station").arg(dbFile)));
    EXPECT_TRUE(QDir(data).entryList({QStringLiteral("*.bak"), QStringLiteral("*.tmp")}).isEmpty()) << "no repair was started";
}

TEST_F(StartupTest, ADatabaseFileLostBesideTheBackupOfARepairCutShortIsPutBackBeforeItIsLookedFor)
{
    const QString data = makeDataFolder();
    useDataFolder(data);
    const QString dbFile = data + QStringLiteral("hvdata.mdb");
    // A process number no running process has.
    const QString run = data + repair_files::stationRepairPrefix(dbFile) + QStringLiteral("99999999-");
    // The database itself exists only as the run's backup, as if a repair had stopped after moving
    // the file aside.
    ASSERT_TRUE(QFile::rename(dbFile, run + QStringLiteral("00001.bak")));
    ASSERT_TRUE(QDir().mkdir(run + QStringLiteral("00002.work")));
    touch(run + QStringLiteral("00002.work/copy-journal"));
    auto r = startup();
    ASSERT_EQ(r.outcome, StartupOutcome::Running) << m_prompter.lastMessage().toStdString();
    m_window = std::move(r.window);
    EXPECT_TRUE(folderPrompts().isEmpty());
    // The database is back at its own name before start-up looks for it, so no folder prompt came
    // up.
    EXPECT_TRUE(QFileInfo(dbFile).isFile());
    // Neither the backup nor the work folder of the run is left in the data folder.
    EXPECT_TRUE(QDir(data).entryList({QStringLiteral("hvdata.*.*")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        << QDir(data).entryList().join(',').toStdString();
}

// The DOS refresh runs only in compatible mode with the DOS folder present. Its result decides
// whether start-up runs, stops or ends.
TEST_F(StartupTest, StartUpRefreshRunsOnlyInCompatibleModeWithProgressOnTheSplash)
{
    FakeRefresh refresh;
    installDosRefresh(&refresh);
    const QString dos = path(QStringLiteral("dos")) + '/';
    QDir().mkpath(dos);
    useDataFolder(makeDataFolder());

    // Mode 0: the refresh is not called at all.
    auto standAlone = startup();
    ASSERT_EQ(standAlone.outcome, StartupOutcome::Running);
    EXPECT_EQ(refresh.startups, 0);
    standAlone.window->hide();
    standAlone.window.reset();
    removeSplash();
    releaseInstanceLock();

    // Mode 1 with an existing DOS folder makes the first call, while the splash is up and its
    // status label is shown.
    m_settings->put(QStringLiteral("Dravick/Mode"), QStringLiteral("1"));
    m_settings->put(QStringLiteral("OldMainDir"), dos);
    auto ok = startup();
    ASSERT_EQ(ok.outcome, StartupOutcome::Running);
    EXPECT_EQ(refresh.startups, 1);
    EXPECT_TRUE(refresh.splashWasUp);
    EXPECT_TRUE(refresh.statusShown);
    EXPECT_EQ(refresh.statusText, QStringLiteral("Loading stock..."));
    ok.window->hide();
    ok.window.reset();
    removeSplash();
    releaseInstanceLock();

    // A failure stops start-up with the number and text joined as "3022-duplicate". The splash is
    // taken down, and the end routine is not called.
    refresh.result.failure = Outcome::failed(3022, QStringLiteral("duplicate"));
    auto failed = startup();
    EXPECT_EQ(failed.outcome, StartupOutcome::Stopped);
    EXPECT_EQ(m_prompter.lastMessage(), QStringLiteral("Error While loading data: 3022-duplicate\n\n"
                                                       "Please Call Halvorsten Technical Support\nat 1-800-555-0142 for further assistance."));
    EXPECT_EQ(currentSplash(), nullptr);
    EXPECT_EQ(m_ends, 0);

    // Cleared first, so the earlier failure does not take precedence over endProgram.
    refresh.result = {};
    refresh.result.endProgram = true;
    auto stopped = startup();
    EXPECT_EQ(stopped.outcome, StartupOutcome::Ended);
    EXPECT_EQ(m_ends, 1);
    EXPECT_EQ(currentSplash(), nullptr);

    // With the DOS folder missing nothing is refreshed, and the splash claims nothing.
    refresh.result = {};
    m_settings->put(QStringLiteral("OldMainDir"), path(QStringLiteral("gone")) + '/');
    auto missing = startup();
    ASSERT_EQ(missing.outcome, StartupOutcome::Running);
    // Still 3: one call each for the run, the failure and the ending, and none with the DOS folder
    // missing.
    EXPECT_EQ(refresh.startups, 3);
    ASSERT_TRUE(currentSplash());
    // The status label stays hidden, since no refresh set a status.
    EXPECT_FALSE(currentSplash()->statusLabel()->isVisibleTo(currentSplash()));
    m_window = std::move(missing.window);
}

} // namespace
