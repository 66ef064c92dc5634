// A new database and the sample shop pass the start-up check and hang together.
#include "DatabaseFixture.h"

#include "database/BreakCodes.h"
#include "database/NewDatabase.h"
#include "database/SchemaCheck.h"
#include "shop/sample/SampleShop.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"

#include <QFileInfo>

using namespace dk;
using namespace dk::db;

namespace {

class NewDatabaseTest : public test::DatabaseTest {};

TEST_F(NewDatabaseTest, RefusesToOverwriteAnExistingFile)
{
    // The fixture has already made the database at dbPath. A second create must throw and leave
    // every table's layout and row count unchanged.
    const QString before = snapshot();
    EXPECT_THROW(createNewDatabase(dbPath()), DbError);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(NewDatabaseTest, SampleShopIsConsistentAndPassesTheStartUp)
{
    // The sample shop is written into the fixture's database, dated by the services' clock.
    fillSampleShop(dbPath(), dk::clock().today());
    ASSERT_TRUE(checkDatabase(dbPath(), true));
    // An empty message means the start-up fixes found nothing to report.
    EXPECT_EQ(runStartupFixes().message(), QString());
    auto db = open();
    // Each query counts rows whose reference has no parent. Job 00099999 is exempt from the JOBLOG
    // check, and labour rows may match either DEPTID joined with OPN, or an OPCODE in CONCUR.
    const struct { const char *what; const char *sql; } orphans[] = {
        {"lines of unknown jobs", "SELECT count(*) FROM JOB WHERE JOB NOT IN (SELECT JOB FROM JOBLOG) AND JOB <> '00099999'"},
        {"lines of unknown employees", "SELECT count(*) FROM JOB WHERE EMPLID NOT IN (SELECT EMPLID FROM EMPLOYEES)"},
        {"labour of unknown operations", "SELECT count(*) FROM MODA WHERE MATLCODE IS NULL AND OPCODE NOT IN (SELECT DEPTID || OPN FROM OPN) "
                                         "AND OPCODE NOT IN (SELECT OPCODE FROM CONCUR)"},
        {"material of unknown stock", "SELECT count(*) FROM MODA WHERE MATLCODE IS NOT NULL AND MATLCODE NOT IN (SELECT STOCKID FROM STOCK)"},
        {"operations of unknown departments", "SELECT count(*) FROM OPN WHERE DEPTID NOT IN (SELECT DEPTID FROM DEPTS)"},
        {"jobs of unknown clients", "SELECT count(*) FROM JOBLOG WHERE ACCTNO NOT IN (SELECT CLIENTID FROM CLIENT)"},
        {"jobs of unknown products", "SELECT count(*) FROM JOBLOG WHERE PRODCODE NOT IN (SELECT PRODUCTID FROM PROD)"},
        {"jobs of unknown salesmen", "SELECT count(*) FROM JOBLOG WHERE CSRCODE NOT IN (SELECT SlsID FROM SALESMEN)"},
        {"stock without a markup", "SELECT count(*) FROM STOCK WHERE STOCKID NOT IN (SELECT STOCKID FROM STOCKMARKUP)"},
        {"descriptions cut mid-word", "SELECT count(*) FROM JOBLOG WHERE TRIM(\"DESC\" || ' ' || COALESCE(DESC2, '')) <> DESCRIPTION"},
        {"minutes that do not add up", "SELECT count(*) FROM EMPL_SUMMARY s WHERE MINUTES <> (SELECT SUM(CAST(SUBSTR(ELAPSED,1,2) AS INTEGER) * 60 "
                                       "+ CAST(SUBSTR(ELAPSED,4,2) AS INTEGER)) FROM MODA m WHERE m.EMPLID = s.EmplNo AND m.DATE = s.DATE AND MATLCODE IS NULL)"},
    };
    for (const auto &o : orphans)
        EXPECT_EQ(db->scalar(QString::fromLatin1(o.sql)).toInt(), 0) << o.what;
    // The sample shop has exactly twelve jobs, and its labour spans at least three distinct dates.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM JOBLOG")).toInt(), 12);
    EXPECT_GE(db->scalar(QStringLiteral("SELECT count(DISTINCT DATE) FROM MODA")).toInt(), 3);
    // As many lines have ORDERBY 1 as have ORDERBY 2.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM JOB WHERE ORDERBY = 1")).toInt(),
              db->scalar(QStringLiteral("SELECT count(*) FROM JOB WHERE ORDERBY = 2")).toInt());
    // MAXJOB holds the highest job number in its stored eight-digit form.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT JOB FROM MAXJOB")).toString(), QStringLiteral("00001012"));
}

} // namespace
