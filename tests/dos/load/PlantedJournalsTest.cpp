// Journals of DOS writes that another user who may write the data folder
// puts there, as if a save had been cut short: nothing of one that names
// anything but a regular file of the DOS folder is taken back, and it is
// kept and named; a file a step says the save made goes only when it is the
// file of the user whose run kept the journal.
#include "RefreshFixture.h"
#include "PlantedFiles.h"

#include "database/ProgramState.h"
#include "dos/files/UndoJournal.h"
#include "dos/load/DosLoader.h"
#include "dos/load/PeriodicLoads.h"
#include "platform/files/PlainFile.h"

#include <QDir>
#include <QFile>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace dk;
using namespace dk::test;
using namespace dk::dosimport;

namespace {

QByteArray b64(const QByteArray &b)
{
    return b.toBase64();
}

// A step as a journal holds it: kind, file, offset, record length, made,
// the bytes written, the bytes they replaced, no header, no codec.
QByteArray stepLine(const char *kind, const QByteArray &file, bool made, const QByteArray &bytes, const QByteArray &was)
{
    return QByteArray("step ") + kind + ' ' + b64(file) + " 0 0 " + (made ? '1' : '0') + ' ' + b64(bytes) + ' ' + b64(was) + "  \n";
}

class PlantedJournals : public RefreshTest {
protected:
    void SetUp() override
    {
        RefreshTest::SetUp();
        QDir().mkpath(path("home"));
        m_journal = path("data/dos-writes-0001.journal");
    }
    // The journal of a save that never committed (its mark is nowhere), its one step given.
    void plantJournal(const QByteArray &step)
    {
        QFile f(m_journal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mark " + b64("dos-writes-0001") + '\n' + step);
    }
    QString m_journal;
};

TEST_F(PlantedJournals, AStepNamingAnythingButARegularFileOfTheDosFolderRefusesTheJournalWhole)
{
    VictimFile victim(path("home/private.txt"));
    const QByteArray planted = "echo planted-by-nobody\n";
    QDir().mkpath(dos("SUB.DAT"));
    ASSERT_TRUE(plantLink(dos("EVIL.DAT"), victim.path()));
    ASSERT_TRUE(plantFifo(dos("PIPE.DAT")));
    const struct {
        const char *file;
        const char *cause;
    } cases[] = {
        {"EVIL.DAT", "is a symbolic link"},
        {"PIPE.DAT", "is a FIFO"},
        {"SUB.DAT", "is a folder"},
        {"../home/private.txt", "which is not a file of the DOS folder"},
        {"sub/x.dat", "which is not a file of the DOS folder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        QFile::remove(m_journal);
        // Rewrites the file whole: the planted line goes in before what it holds.
        plantJournal(stepLine("whole", c.file, false, {}, planted));
        Outcome o;
        bool sprung = false;
        {
            FifoWatch watch({dos("PIPE.DAT")});
            o = dos::undoAbandonedSaves(db(), m_dosDir);
            sprung = watch.sprung();
        }
        EXPECT_FALSE(sprung) << "the take-back waited on the FIFO";
        EXPECT_FALSE(o.ok());
        EXPECT_TRUE(o.message().contains(m_journal)) << o.message().toStdString();
        EXPECT_TRUE(o.message().contains(QString::fromLatin1(c.cause))) << o.message().toStdString();
        EXPECT_TRUE(QFile::exists(m_journal)) << "the journal is kept";
        EXPECT_TRUE(victim.untouched()) << victim.bytes().toStdString();
        EXPECT_EQ(files::kindOf(dos("EVIL.DAT")), files::NameKind::Link);
        EXPECT_EQ(files::kindOf(dos("PIPE.DAT")), files::NameKind::Fifo);
    }
}

// A journal refused holds back no other: the save of a journal after it,
// cut short, is taken back, and the refused one is told and kept.
TEST_F(PlantedJournals, ARefusedJournalHoldsBackNoOtherJournal)
{
    VictimFile victim(path("home/private.txt"));
    ASSERT_TRUE(plantLink(dos("EVIL.DAT"), victim.path()));
    plantJournal(stepLine("whole", "EVIL.DAT", false, {}, "echo planted-by-nobody\n"));
    {
        QFile f(dos("GOOD.DAT"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("written!!\n");
    }
    const QString sound = path("data/dos-writes-0002.journal");
    {
        QFile f(sound);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mark " + b64("dos-writes-0002") + '\n' + stepLine("whole", "GOOD.DAT", false, "written!!\n", "as it was\n") +
                "done 0\n");
    }
    const Outcome o = dos::undoAbandonedSaves(db(), m_dosDir);
    EXPECT_FALSE(o.ok());
    EXPECT_TRUE(o.message().contains(m_journal)) << o.message().toStdString();
    EXPECT_TRUE(QFile::exists(m_journal));
    EXPECT_TRUE(victim.untouched());
    QFile good(dos("GOOD.DAT"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    EXPECT_EQ(good.readAll(), QByteArray("as it was\n")) << "the save cut short after the refused journal is taken back";
    EXPECT_FALSE(QFile::exists(sound));
}

TEST_F(PlantedJournals, OnlyARegularFileUnderAJournalsNameIsReadAsOne)
{
    VictimFile victim(path("home/private.txt"));
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a link");
        QFile::remove(m_journal);
        ASSERT_TRUE(fifo ? plantFifo(m_journal) : plantLink(m_journal, victim.path()));
        Outcome o;
        bool sprung = false;
        {
            FifoWatch watch({m_journal});
            o = dos::undoAbandonedSaves(db(), m_dosDir);
            sprung = watch.sprung();
        }
        EXPECT_FALSE(sprung);
        EXPECT_FALSE(o.ok());
        EXPECT_TRUE(o.message().contains(QStringLiteral("'%1' %2").arg(m_journal, fifo ? "is a FIFO" : "is a symbolic link")))
            << o.message().toStdString();
        EXPECT_EQ(files::kindOf(m_journal), fifo ? files::NameKind::Fifo : files::NameKind::Link) << "kept as it is";
        EXPECT_TRUE(victim.untouched());
    }
}

TEST_F(PlantedJournals, AFileASaveMadeGoesOnlyWhenItIsTheFileOfTheJournalsUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another user is made only by root";
    const QByteArray bytes = "a line of the DOS folder\r\n";
    const struct {
        const char *what;
        uid_t owner;
        bool goes;
    } cases[] = {
        {"another user's file", 65534, false},
        {"the journal's user's file", ::geteuid(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeDos("OTHER.DAT", bytes);
        ASSERT_EQ(::chown(QFile::encodeName(dos("OTHER.DAT")).constData(), c.owner, c.owner), 0);
        QFile::remove(m_journal);
        plantJournal(stepLine("whole", "OTHER.DAT", true, bytes, {}));
        EXPECT_TRUE(dos::undoAbandonedSaves(db(), m_dosDir).ok());
        EXPECT_EQ(QFile::exists(dos("OTHER.DAT")), !c.goes);
        if (!c.goes) {
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(dos("OTHER.DAT")).constData(), &st), 0);
            EXPECT_EQ(st.st_uid, c.owner);
        }
        QFile::remove(dos("OTHER.DAT"));
    }
}

// A file under a journal's name that the program did not write (a text
// file of notes, a FIFO another user made) holds nothing back: what changed
// in the DOS files comes in at the next refresh and the next start, and the
// words, which are in the error log, give its whole path and what to do.
TEST_F(PlantedJournals, AFileThatIsNoJournalHoldsNothingBack)
{
    state().errorLog = path(QStringLiteral("dkerror.txt"));
    writeToday();
    const QString journal = m_journal;
    const struct {
        const char *file;
        std::function<bool()> plant;
        const char *why;
    } cases[] = {
        {"a text file of notes",
         [&] {
             QFile f(journal);
             return f.open(QIODevice::WriteOnly) && f.write("Order more paper on Monday.\n") > 0;
         },
         "its first line does not say which save it belongs to"},
        {"a FIFO", [&] { return plantFifo(journal); }, "is a FIFO"},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        ++round;
        QFile::remove(m_journal);
        ASSERT_TRUE(c.plant());
        // The DOS version renames the employee and the job meanwhile.
        const QByteArray name = "JANE DOE " + QByteArray::number(round);
        writeDos(QStringLiteral("Employee.dat"), employeeHeaderRecord(2) + employeeRecord(2, "07", name, "8"));
        JobFields job;
        job.desc = "POSTERS " + QByteArray::number(round);
        writeDos(QStringLiteral("job.log"), lastRecordHeader(2, 255) + jobLogRecord(job));
        QFile::remove(state().errorLog);

        RefreshRun periodic, start;
        bool sprung = false;
        {
            FifoWatch watch({m_journal});
            periodic = runPeriodicLoads(state().dbPath, m_dosDir, today(), true);
            DosLoader loader;
            loader.DosDir = m_dosDir;
            start = runRefreshLoads(loader, {state().dbPath, m_dosDir, today(), true, true}, nullptr);
            sprung = watch.sprung();
        }
        EXPECT_FALSE(sprung) << "the refresh waited on the FIFO";
        for (const RefreshRun *run : {&periodic, &start}) {
            EXPECT_EQ(run->errors, QString());
            EXPECT_TRUE(run->committed);
            ASSERT_EQ(run->held.problems.size(), 1);
            EXPECT_TRUE(run->held.files.isEmpty()) << "it names no DOS file";
            const QString told = run->held.problems.first();
            EXPECT_TRUE(told.startsWith(QStringLiteral("The file %1 has the name of a journal of DOS writes, but it is not one of this "
                                                       "program's: ")
                                            .arg(m_journal)))
                << told.toStdString();
            EXPECT_TRUE(told.contains(QString::fromLatin1(c.why))) << told.toStdString();
            EXPECT_TRUE(told.endsWith(QStringLiteral("No booking was cut short: nothing is taken out of the DOS files because of it, "
                                                     "and every DOS file is loaded. Move it out of the folder %1/ to end this message.")
                                          .arg(path(QStringLiteral("data")))))
                << told.toStdString();
        }
        EXPECT_EQ(rows(QStringLiteral("SELECT \"DESC\" FROM JOBLOG")), QStringList{QString::fromLatin1(job.desc)}) << "at the refresh";
        EXPECT_EQ(rows(QStringLiteral("SELECT NAME FROM EMPLOYEES WHERE EMPLID = '07'")), QStringList{QString::fromLatin1(name)})
            << "at the start";
        const QByteArray log = bytesOf(state().errorLog);
        EXPECT_EQ(log.count("has the name of a journal of DOS writes"), 2) << "each refusal is logged: " << log.toStdString();
        EXPECT_TRUE(log.contains(QFile::encodeName(m_journal)));
        EXPECT_NE(files::kindOf(m_journal), files::NameKind::Absent) << "it stays as it is";
    }
}

// A journal of the program's that is refused holds back the DOS files it
// names, and no other: the job's new description comes in, the day file's
// new line does not until the journal is moved away.
TEST_F(PlantedJournals, ARefusedJournalHoldsBackOnlyTheFilesItNames)
{
    state().errorLog = path(QStringLiteral("dkerror.txt"));
    writeToday();
    ASSERT_TRUE(runPeriodicLoads(state().dbPath, m_dosDir, today(), true).committed);
    VictimFile victim(path("home/private.txt"));
    ASSERT_TRUE(plantLink(dos("EVIL.DAT"), victim.path()));
    const QByteArray line = modaLine("07", "10:00", "11:00", "01:00", "00001234", "01002");
    plantJournal(QByteArray("step line ") + b64("moda0827.07") + " 48 0 0 " + b64(line) + "  \n" +
                 stepLine("whole", "EVIL.DAT", false, {}, "echo planted-by-nobody\n"));
    // The DOS version's time clock books a line; its job is renamed.
    QFile day(dos("moda0827.07"));
    ASSERT_TRUE(day.open(QIODevice::Append));
    day.write(modaLine("07", "13:00", "13:30", "00:30", "00001234", "01003"));
    day.close();
    JobFields job;
    job.desc = "POSTERS";
    writeDos(QStringLiteral("job.log"), lastRecordHeader(2, 255) + jobLogRecord(job));

    const RefreshRun run = runPeriodicLoads(state().dbPath, m_dosDir, today(), true);
    EXPECT_EQ(run.errors, QString());
    EXPECT_TRUE(run.committed);
    EXPECT_EQ(run.held.files, (QStringList{"moda0827.07", "EVIL.DAT"}));
    ASSERT_EQ(run.held.problems.size(), 1);
    const QString told = run.held.problems.first();
    EXPECT_TRUE(told.startsWith(QStringLiteral("The journal of DOS writes %1 is refused, nothing of it is taken back, and it is kept: ")
                                    .arg(m_journal)))
        << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("While it stays, no refresh loads the DOS files it names (moda0827.07, EVIL.DAT); every "
                                             "other DOS file is loaded. Check those files with the DOS version, then move the journal "
                                             "out of the folder %1/ to have them loaded again.")
                                  .arg(path(QStringLiteral("data")))))
        << told.toStdString();
    EXPECT_TRUE(bytesOf(state().errorLog).contains(QFile::encodeName(m_journal)));
    EXPECT_EQ(rows(QStringLiteral("SELECT \"DESC\" FROM JOBLOG")), QStringList{"POSTERS"});
    EXPECT_EQ(rows(QStringLiteral("SELECT SLOGINTIME FROM MODA ORDER BY ID")), QStringList{"08:00"}) << "the day file is held back";
    EXPECT_TRUE(victim.untouched());

    ASSERT_TRUE(QFile::rename(m_journal, path("home/dos-writes-0001.journal")));
    EXPECT_TRUE(runPeriodicLoads(state().dbPath, m_dosDir, today(), true).held.ok());
    EXPECT_EQ(rows(QStringLiteral("SELECT SLOGINTIME FROM MODA ORDER BY ID")), (QStringList{"08:00", "13:00"}));
}

} // namespace

// A journal being made that its save left (it is not locked, and notes no
// write) goes once it was made more than a minute ago; the wall clock set
// back since makes its time lie ahead of now, and it goes all the same. One
// made a moment ago stays: its save may be about to lock it.
TEST_F(PlantedJournals, AJournalLeftWhileMadeGoesWhicheverWayTheClockMovedSince)
{
    const QDateTime now = QDateTime::currentDateTime();
    const struct {
        const char *name;
        QDateTime made;
        bool goes;
    } cases[] = {
        {"dos-writes-0002.new", now.addSecs(-3600), true},
        {"dos-writes-0003.new", now.addSecs(3600), true},
        {"dos-writes-0004.new", now, false},
    };
    for (const auto &c : cases) {
        QFile f(path(QStringLiteral("data/") + QLatin1String(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mark " + b64(QByteArray(c.name).chopped(4)) + '\n');
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(c.made, QFileDevice::FileModificationTime));
    }
    dos::undoAbandonedSaves(db(), m_dosDir);
    for (const auto &c : cases)
        EXPECT_EQ(QFile::exists(path(QStringLiteral("data/") + QLatin1String(c.name))), !c.goes) << c.name;
}
