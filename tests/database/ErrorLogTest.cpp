// The error log's line format and its append-only file.
#include "DatabaseFixture.h"

#include "CapturedStderr.h"
#include "PlantedFiles.h"

#include "database/ErrorLog.h"
#include "platform/files/PlainFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>

#include <csignal>
#include <sys/resource.h>

using namespace dk;

namespace {

class ErrorLogTest : public test::ServicesTest {};

TEST(ErrorLogLine, FormatsNumbersSourcesAndTimes)
{
    // The first case shows the format: date as MM-DD-YY, the time, a dash and two spaces, the
    // number padded to six digits, a dash, the text, and the source in parentheses only when it is
    // not empty.
    const QDateTime when(QDate(2007, 8, 27), QTime(14, 5, 9));
    // A number longer than six digits is kept whole, and a negative one keeps its sign before the
    // padding. Control characters in the text or source become backslash escapes, so an entry
    // never spans lines.
    const struct { qint32 number; const char *desc; const char *source; const char *line; } cases[] = {
        {76, "Path not found", "DKGlobal.Init", "08-27-07 14:05:09-  000076-Path not found (DKGlobal.Init)"},
        {0, "No error", "", "08-27-07 14:05:09-  000000-No error"},
        {1234567, "Big", "X.Y", "08-27-07 14:05:09-  1234567-Big (X.Y)"},
        {-5, "Negative", "", "08-27-07 14:05:09-  -000005-Negative"},
        {3, "two\nlines\r\n", "a\tb", "08-27-07 14:05:09-  000003-two\\nlines\\r\\n (a\\tb)"},
        {4, "bell\x07 del\x7f", "", "08-27-07 14:05:09-  000004-bell\\x07 del\\x7f"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorLogLine(when, c.number, c.desc, c.source), QString::fromLatin1(c.line));
}

TEST_F(ErrorLogTest, AppendsLinesCreatesTheFileAndNeverRaises)
{
    const QString log = path(QStringLiteral("dkerror.txt"));
    // The fixture's clock starts at 14:05:09 on 08-27-07, as the expected lines show. Each call
    // appends one line ending in CR LF, and the first call makes the file.
    writeErrorLog(log, 76, QStringLiteral("Path not found"), QStringLiteral("DKGlobal.Init"));
    m_clock.advanceSeconds(1);
    // The test clock puts this line one second later, and the é comes out as the single byte E9 in
    // hex.
    writeErrorLog(log, 5, QStringLiteral("Caf\u00e9"), QString());
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("08-27-07 14:05:09-  000076-Path not found (DKGlobal.Init)\r\n"
                                      "08-27-07 14:05:10-  000005-Caf\xe9\r\n"));
    f.close();
    // The trailing true starts the file over, so only the new line remains.
    writeErrorLog(log, 1, QStringLiteral("fresh"), QString(), true);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("08-27-07 14:05:10-  000001-fresh\r\n"));
    // A log whose folder does not exist is not an exception for the caller.
    EXPECT_NO_THROW(writeErrorLog(path(QStringLiteral("no/such/folder/dkerror.txt")), 1, QStringLiteral("x"), QString()));
}

// An empty array stands for a file that is missing or cannot be opened.
QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(ErrorLogTest, RollsOverAtItsSizeKeepingOneOlderFile)
{
    QDir().mkpath(path(QStringLiteral("logs")));
    const QString log = path(QStringLiteral("logs/dkerror.txt"));
    const QString older = path(QStringLiteral("logs/dkerror.old.txt"));
    // The older log sits beside the log, with .old put before the extension.
    EXPECT_EQ(olderErrorLog(log), older);
    const QByteArray line = "08-27-07 14:05:09-  000001-x\r\n";

    // A log one line short of the size takes that line and stays.
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The 27-byte head plus the closing CR LF make the 29, so first comes to
    // kErrorLogRollOverBytes minus one line. One more line then fills the log exactly to the size.
    const QByteArray first = "08-27-07 14:05:08-  000001-" + QByteArray(kErrorLogRollOverBytes - line.size() - 29, 'a') + "\r\n";
    f.write(first);
    f.close();
    writeErrorLog(log, 1, QStringLiteral("x"), QString());
    // Reaching the size exactly does not roll over. Only a line that would pass it does.
    EXPECT_EQ(QFileInfo(log).size(), kErrorLogRollOverBytes);
    EXPECT_FALSE(QFile::exists(older));

    // The next line would pass it: the full log becomes the older file.
    writeErrorLog(log, 1, QStringLiteral("x"), QString());
    // The full log moved whole to the older name, and the line that would have passed the size
    // starts the new log.
    EXPECT_EQ(contents(older), first + line);
    EXPECT_EQ(contents(log), line);

    // 20 MB of entries: never more than the size in either file, and one older file only.
    const QString big(10000, QLatin1Char('b'));
    // Each entry is over 10000 bytes, so the log rolls over many times. Each roll must replace the
    // older file rather than add to it or make a third one.
    for (int i = 0; i < 2000; ++i)
        writeErrorLog(log, i, big, QStringLiteral("Source.Routine"));
    EXPECT_LE(QFileInfo(log).size(), kErrorLogRollOverBytes);
    // 10100 bounds one entry, so the older file was full to within one line when it rolled.
    EXPECT_GT(QFileInfo(older).size(), kErrorLogRollOverBytes - 10100);
    EXPECT_LE(QFileInfo(older).size(), kErrorLogRollOverBytes);
    EXPECT_FALSE(contents(older).startsWith("08-27-07 14:05:08-")) << "the older file was replaced";
    EXPECT_TRUE(contents(log).endsWith(QByteArray("-  001999-") + big.toLatin1() + " (Source.Routine)\r\n"));
    EXPECT_EQ(QDir(path(QStringLiteral("logs"))).entryList(QDir::Files), QStringList({"dkerror.old.txt", "dkerror.txt"}));
}

TEST_F(ErrorLogTest, WhetherTheLogCanBeWrittenWhereItIs)
{
    // A folder takes the log's own name, and a plain file stands where a folder would have to be,
    // so no log can be made below it.
    QDir().mkpath(path(QStringLiteral("logs/folder.txt")));
    {
        QFile plain(path(QStringLiteral("logs/plain")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    // This makes a log that already exists, for the second case.
    writeErrorLog(path(QStringLiteral("logs/kept.txt")), 1, QStringLiteral("x"), QString());
    const struct {
        const char *file;
        bool writable;
    } cases[] = {
        {"dkerror.txt", true},               // no log yet, in a folder that can be written
        {"kept.txt", true},                  // a log already there
        {"plain/dkerror.txt", false},        // below a plain file: no one can make it
        {"no-such-folder/dkerror.txt", false},
        {"folder.txt", false},               // a folder of the log's name
    };
    for (const auto &c : cases)
        EXPECT_EQ(canWriteErrorLog(path(QStringLiteral("logs/") + QString::fromLatin1(c.file))), c.writable) << c.file;
    // Only the files made above remain, so canWriteErrorLog decides without making any file.
    EXPECT_EQ(QDir(path(QStringLiteral("logs"))).entryList(QDir::Files), QStringList({"kept.txt", "plain"}))
        << "nothing written to find out";
}

// The log's folder is shared: another user may put a link or a FIFO under
// the log's names, or a file of theirs under the older log's name.
class SharedLogFolder : public ErrorLogTest {
protected:
    void SetUp() override
    {
        ErrorLogTest::SetUp();
        QDir().mkpath(path(QStringLiteral("shared")));
        QDir().mkpath(path(QStringLiteral("home")));
        m_log = path(QStringLiteral("shared/dkerror.txt"));
        m_older = path(QStringLiteral("shared/dkerror.old.txt"));
    }
    // A full log of its own.
    void fillLog()
    {
        QFile f(m_log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray head = "08-27-07 14:05:08-  000001-";
        const QByteArray entry = head + QByteArray(70, 'a') + "\r\n";
        qint64 n = 0;
        // Whole 99-byte entries are written while two still fit. The last entry is padded so that
        // the file ends exactly at kErrorLogRollOverBytes, and any further line must roll over.
        for (; n + 2 * entry.size() <= kErrorLogRollOverBytes; n += entry.size())
            f.write(entry);
        f.write(head + QByteArray(kErrorLogRollOverBytes - n - head.size() - 2, 'a') + "\r\n");
    }
    QString m_log, m_older;
};

TEST_F(SharedLogFolder, TheLogIsNeverWrittenThroughALinkNorWaitedOnAsAFifo)
{
    const struct {
        const char *what;
        bool fifo;
        bool dangling;
    } cases[] = {
        {"a link to a file of the victim's", false, false},
        {"a link to where the victim's file would be", false, true},
        {"a FIFO", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no log and no target. In the dangling case the target stays
        // missing, so the planted link points at nothing.
        QFile::remove(m_log);
        const QString target = path(QStringLiteral("home/private.txt"));
        QFile::remove(target);
        std::optional<test::VictimFile> victim;
        if (!c.dangling)
            victim.emplace(target);
        ASSERT_TRUE(c.fifo ? test::plantFifo(m_log) : test::plantLink(m_log, target));
        test::CapturedStderr said;
        bool sprung = false;
        {
            // The watch covers the single write call. sprung() tells whether the write waited on
            // the planted name, as the message below says.
            test::FifoWatch watch({m_log});
            writeErrorLog(m_log, 76, QStringLiteral("Path not found"), QStringLiteral("Start"));
            sprung = watch.sprung();
        }
        EXPECT_FALSE(sprung) << "the log waited on the FIFO";
        // The planted name is left as it was and is not replaced by a regular file.
        EXPECT_EQ(files::kindOf(m_log), c.fifo ? files::NameKind::Fifo : files::NameKind::Link);
        if (victim)
            EXPECT_TRUE(victim->untouched()) << victim->bytes().toStdString();
        else
            EXPECT_FALSE(QFile::exists(target)) << "made through the dangling link";
        // It says that it cannot write its log, and why, and the line it could not write.
        const QString kind = c.fifo ? QStringLiteral("is a FIFO") : QStringLiteral("is a symbolic link");
        // The refusal is reported on stderr and names the path and its kind, together with the
        // entry that was lost.
        EXPECT_TRUE(said.text().contains(QStringLiteral("the error log cannot be written: '%1' %2").arg(m_log, kind)))
            << said.text().toStdString();
        EXPECT_TRUE(said.text().contains(QStringLiteral("-  000076-Path not found (Start)"))) << said.text().toStdString();
        // canWriteErrorLog gives the same answer for the planted name, without writing.
        EXPECT_FALSE(canWriteErrorLog(m_log));
    }
}

// A line the disk does not take (here the file may grow no further, as on a
// full disk) is said, with the line, rather than lost in silence.
TEST_F(SharedLogFolder, ALineTheDiskDoesNotTakeIsSaid)
{
    // A log longer than what is said of the line (the limit holds for every file written).
    for (int i = 0; i < 30; ++i)
        writeErrorLog(m_log, 1, QStringLiteral("an earlier line"), QString());
    // The log must be larger than the stderr text, so a limit at the log's size stops only the
    // append.
    const qint64 size = QFileInfo(m_log).size();
    ASSERT_GT(size, 1000);
    struct rlimit was {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    // SIGXFSZ is ignored so that passing the limit fails the write with an error instead of ending
    // the process.
    const auto sigxfsz = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = was;
    // A limit at the current size makes any append to the log fail.
    limit.rlim_cur = rlim_t(size);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    test::CapturedStderr said;
    writeErrorLog(m_log, 61, QStringLiteral("Disk full"), QStringLiteral("Save"));
    ::setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, sigxfsz);
    EXPECT_TRUE(said.text().contains(QStringLiteral("the error log cannot be written: '%1'").arg(m_log))) << said.text().toStdString();
    EXPECT_TRUE(said.text().contains(QStringLiteral("-  000061-Disk full (Save)"))) << said.text().toStdString();
}

TEST_F(SharedLogFolder, ATextWithLineBreaksIsOneLineOfTheLog)
{
    // The name holds a line break followed by text shaped like a log line. Escaping keeps it
    // inside the one entry.
    const QString name = QStringLiteral("x.dat\n08-27-07 14:05:09-  000000-planted by another\r\nand more");
    // The source's line break is escaped as well.
    writeErrorLog(m_log, 53, QStringLiteral("File not found: ") + name, QStringLiteral("Load\nHere"));
    EXPECT_EQ(contents(m_log), QByteArray("08-27-07 14:05:09-  000053-File not found: x.dat\\n08-27-07 14:05:09-  000000-planted by "
                                          "another\\r\\nand more (Load\\nHere)\r\n"));
}

// Each case plants something foreign under the older log's name and then fills the log, so that
// the next write must roll over onto that name.
TEST_F(SharedLogFolder, TheFullLogRollsOverOnlyOntoAnOlderLogOfItsOwn)
{
    const QByteArray foreign = "notes of another user\n";
    const struct {
        const char *what;
        std::function<void()> plant;
        files::NameKind kind;
    } cases[] = {
        {"a link to the victim's file", [&] { test::plantLink(m_older, path(QStringLiteral("home/private.txt"))); }, files::NameKind::Link},
        {"a FIFO", [&] { test::plantFifo(m_older); }, files::NameKind::Fifo},
        {"another user's file",
         [&] {
             QFile f(m_older);
             f.open(QIODevice::WriteOnly);
             f.write(foreign);
         },
         files::NameKind::Regular},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(m_older);
        QFile::remove(path(QStringLiteral("home/private.txt")));
        test::VictimFile victim(path(QStringLiteral("home/private.txt")));
        // fillLog writes the same bytes each time, so full is the same in every case.
        fillLog();
        const QByteArray full = contents(m_log);
        c.plant();
        test::CapturedStderr said;
        bool sprung = false;
        {
            test::FifoWatch watch({m_older});
            writeErrorLog(m_log, 1, QStringLiteral("x"), QString());
            sprung = watch.sprung();
        }
        EXPECT_FALSE(sprung);
        // The roll is refused: the planted name keeps its kind, and a foreign regular file keeps
        // its bytes.
        EXPECT_EQ(files::kindOf(m_older), c.kind) << "the older name was replaced";
        if (c.kind == files::NameKind::Regular)
            EXPECT_EQ(contents(m_older), foreign);
        EXPECT_TRUE(victim.untouched());
        // The new line is not appended either, since it would take the log past its size.
        EXPECT_EQ(contents(m_log), full) << "the log stays as it was, never past its size";
        // The message names the older log's path.
        EXPECT_TRUE(said.text().contains(QStringLiteral("'%1' ").arg(m_older))) << said.text().toStdString();
    }
    // An older log of its own gives way, as always.
    QFile::remove(m_older);
    fillLog();
    const QByteArray full = contents(m_log);
    writeErrorLog(m_log, 1, QStringLiteral("x"), QString());
    EXPECT_EQ(contents(m_older), full);
    fillLog();
    // A second roll replaces the log's own older file. Its content is again equal to full only
    // because fillLog wrote the same bytes.
    writeErrorLog(m_log, 1, QStringLiteral("x"), QString());
    EXPECT_EQ(contents(m_older), full);
    // The log starts over with just the new line, stamped at the clock's 14:05:09.
    EXPECT_EQ(contents(m_log), QByteArray("08-27-07 14:05:09-  000001-x\r\n"));
}

} // namespace
