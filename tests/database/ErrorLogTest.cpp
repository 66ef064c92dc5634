// The error log's line format and its append-only file.
#include "DatabaseFixture.h"

#include "database/ErrorLog.h"

#include <QFile>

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
    WriteErrorLog(log, 76, QStringLiteral("Path not found"), QStringLiteral("DKGlobal.Init"));
    m_clock.advanceSeconds(1);
    WriteErrorLog(log, 5, QStringLiteral("Caf\u00e9"), QString());
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("08-27-07 14:05:09-  000076-Path not found (DKGlobal.Init)\r\n"
                                      "08-27-07 14:05:10-  000005-Caf\xe9\r\n"));
    f.close();
    WriteErrorLog(log, 1, QStringLiteral("fresh"), QString(), true);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("08-27-07 14:05:10-  000001-fresh\r\n"));
    EXPECT_NO_THROW(WriteErrorLog(path(QStringLiteral("no/such/folder/dkerror.txt")), 1, QStringLiteral("x"), QString()));
}

} // namespace
