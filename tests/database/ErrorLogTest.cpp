// The error log's line format and its append-only file.
#include "DatabaseFixture.h"

#include "database/ErrorLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace dk;

namespace {

class ErrorLogTest : public test::ServicesTest {};

TEST(ErrorLogLine, FormatsNumbersSourcesAndTimes)
{
    const QDateTime when(QDate(2007, 8, 27), QTime(14, 5, 9));
    const struct { qint32 number; const char *desc; const char *source; const char *line; } cases[] = {
        {76, "Path not found", "DKGlobal.Init", "08-27-07 14:05:09-  000076-Path not found (DKGlobal.Init)"},
        {0, "No error", "", "08-27-07 14:05:09-  000000-No error"},
        {1234567, "Big", "X.Y", "08-27-07 14:05:09-  1234567-Big (X.Y)"},
        {-5, "Negative", "", "08-27-07 14:05:09-  -000005-Negative"},
        {3, "two\nlines", "", "08-27-07 14:05:09-  000003-two\nlines"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorLogLine(when, c.number, c.desc, c.source), QString::fromLatin1(c.line));
}

TEST_F(ErrorLogTest, AppendsLinesCreatesTheFileAndNeverRaises)
{
    const QString log = path(QStringLiteral("dkerror.txt"));
    writeErrorLog(log, 76, QStringLiteral("Path not found"), QStringLiteral("DKGlobal.Init"));
    m_clock.advanceSeconds(1);
    writeErrorLog(log, 5, QStringLiteral("Caf\u00e9"), QString());
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("08-27-07 14:05:09-  000076-Path not found (DKGlobal.Init)\r\n"
                                      "08-27-07 14:05:10-  000005-Caf\xe9\r\n"));
    f.close();
    writeErrorLog(log, 1, QStringLiteral("fresh"), QString(), true);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("08-27-07 14:05:10-  000001-fresh\r\n"));
    EXPECT_NO_THROW(writeErrorLog(path(QStringLiteral("no/such/folder/dkerror.txt")), 1, QStringLiteral("x"), QString()));
}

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
    EXPECT_EQ(olderErrorLog(log), older);
    const QByteArray line = "08-27-07 14:05:09-  000001-x\r\n";

    // A log one line short of the size takes that line and stays.
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray first(kErrorLogRollOverBytes - line.size(), 'a');
    f.write(first);
    f.close();
    writeErrorLog(log, 1, QStringLiteral("x"), QString());
    EXPECT_EQ(QFileInfo(log).size(), kErrorLogRollOverBytes);
    EXPECT_FALSE(QFile::exists(older));

    // The next line would pass it: the full log becomes the older file.
    writeErrorLog(log, 1, QStringLiteral("x"), QString());
    EXPECT_EQ(contents(older), first + line);
    EXPECT_EQ(contents(log), line);

    // 20 MB of entries: never more than the size in either file, and one older file only.
    const QString big(10000, QLatin1Char('b'));
    for (int i = 0; i < 2000; ++i)
        writeErrorLog(log, i, big, QStringLiteral("Source.Routine"));
    EXPECT_LE(QFileInfo(log).size(), kErrorLogRollOverBytes);
    EXPECT_GT(QFileInfo(older).size(), kErrorLogRollOverBytes - 10100);
    EXPECT_LE(QFileInfo(older).size(), kErrorLogRollOverBytes);
    EXPECT_FALSE(contents(older).startsWith("aaa")) << "the older file was replaced";
    EXPECT_TRUE(contents(log).endsWith(QByteArray("-  001999-") + big.toLatin1() + " (Source.Routine)\r\n"));
    EXPECT_EQ(QDir(path(QStringLiteral("logs"))).entryList(QDir::Files), QStringList({"dkerror.old.txt", "dkerror.txt"}));
}

TEST_F(ErrorLogTest, WhetherTheLogCanBeWrittenWhereItIs)
{
    QDir().mkpath(path(QStringLiteral("logs/folder.txt")));
    {
        QFile plain(path(QStringLiteral("logs/plain")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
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
    EXPECT_EQ(QDir(path(QStringLiteral("logs"))).entryList(QDir::Files), QStringList({"kept.txt", "plain"}))
        << "nothing written to find out";
}

} // namespace
