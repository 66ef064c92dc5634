// The work-in-process table: made and filled once, in one transaction.
#include "JobsFixture.h"

#include "shop/jobs/WipTable.h"

using namespace dk;
using namespace dk::jobs;

namespace {

class WipTableTest : public test::JobsTest {};

TEST_F(WipTableTest, MadeAndFilledFromTheJobsWithStock)
{
    // Job 1001's 47-character description and stock 0310's 22-character one come back cut to 45
    // and 20 characters in WIPDAT, as the expected row below shows.
    exec(QStringLiteral("UPDATE JOBLOG SET \"DESC\" = ? WHERE JOB = '00001001'"), {QStringLiteral("X").repeated(47)});
    // Jobs 1002 and 1003 are spoiled here so that they are left out of WIPDAT, as checked below.
    exec(QStringLiteral("UPDATE JOBLOG SET STOCKNO = '7777' WHERE JOB = '00001002'"));   // no such stock
    exec(QStringLiteral("UPDATE JOBLOG SET STARTDATE = NULL WHERE JOB = '00001003'"));   // no start date
    exec(QStringLiteral("UPDATE JOBLOG SET QUOTENO = '' WHERE JOB = '00001004'"));
    exec(QStringLiteral("UPDATE STOCK SET \"DESC\" = ? WHERE STOCKID = '0310'"), {QStringLiteral("Y").repeated(22)});
    ASSERT_FALSE(open()->hasTable(QStringLiteral("WIPDAT")));

    const Outcome o = checkWIP(sharedDatabase());
    ASSERT_TRUE(o.ok()) << o.message().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WIPDAT")).toInt(), 10);
    EXPECT_EQ(rows(QStringLiteral("SELECT \"DESC\", STOCKDESC, PRICE, TYPTIME, PRESSNO, PRESS, INKCOLORS, SEG, PRIORITY FROM WIPDAT WHERE JOBNO = '00001001'")),
              QStringList{QStringLiteral("X").repeated(45) + QLatin1Char('|') + QStringLiteral("Y").repeated(20) + QStringLiteral("|0|1899-12-30 00:00:00|0|||0|9")});
    // An empty quote number is carried over as an empty QUOTE.
    EXPECT_EQ(scalar(QStringLiteral("SELECT QUOTE FROM WIPDAT WHERE JOBNO = '00001004'")).toString(), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WIPDAT WHERE JOBNO IN ('00001002', '00001003')")).toInt(), 0);

    // Filled once: later jobs are not carried in.
    exec(QStringLiteral("INSERT INTO JOBLOG (JOB, STARTDATE, ACCTNO, ACCTNAME, \"DESC\", STOCKNO) VALUES ('00005000', '2026-01-01 00:00:00', 'ACME', 'Acme', 'x', '0101')"));
    // The second call finds WIPDAT there and adds nothing, so the job just inserted stays out and
    // the count stays at 10.
    ASSERT_TRUE(checkWIP(sharedDatabase()).ok());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WIPDAT")).toInt(), 10);
}

TEST_F(WipTableTest, AFailedFillLeavesNoTableBehind)
{
    // Without STOCK the fill fails, and the table made for it must not be left behind.
    exec(QStringLiteral("DROP TABLE STOCK"));
    const Outcome o = checkWIP(sharedDatabase());
    EXPECT_TRUE(o.isFailed());
    EXPECT_FALSE(open()->hasTable(QStringLiteral("WIPDAT")));
}

TEST_F(WipTableTest, AFailureSaysWhichStepFailed)
{
    struct Case {
        const char *step;
        const char *spoil;
        bool closed; // the connection handed down is closed
        WipStep failedAt;
    } cases[] = {
        {"checking", "", true, WipStep::Checking},
        {"creating", "CREATE VIEW WIPDAT AS SELECT 1 AS JOBNO", false, WipStep::Creating},
        {"filling", "DROP TABLE STOCK", false, WipStep::Filling},
    };
    for (const auto &c : cases) {
        // The creating case first puts a view named WIPDAT in the way, the filling case drops
        // STOCK, and the checking case spoils nothing.
        if (*c.spoil)
            exec(QString::fromLatin1(c.spoil));
        WipStep failedAt = WipStep::Checking;
        const auto closed = open();
        closed->close();
        // Only the checking case hands down the connection closed just above; the others use the
        // shared one.
        const Outcome o = checkWIP(c.closed ? *closed : sharedDatabase(), &failedAt);
        EXPECT_TRUE(o.isFailed()) << c.step;
        EXPECT_EQ(int(failedAt), int(c.failedAt)) << c.step;
        EXPECT_FALSE(open()->hasTable(QStringLiteral("WIPDAT"))) << c.step;
        // Removes the view the creating case made, so that later rounds start without WIPDAT; it
        // does nothing when there is no such view.
        open()->exec(QStringLiteral("DROP VIEW IF EXISTS WIPDAT"));
    }
    EXPECT_EQ(wipStepText(WipStep::Checking), QStringLiteral(" while checking for WIP table."));
    EXPECT_EQ(wipStepText(WipStep::Creating), QStringLiteral(" while creating WIP table."));
    EXPECT_EQ(wipStepText(WipStep::Filling), QStringLiteral(" while populating WIP table."));
}

TEST_F(WipTableTest, AStationThatFindsItMadeMeanwhileLeavesItAlone)
{
    // Another station holds the write lock while it makes the table; this
    // one waits for it and then finds the table there.
    auto other = open();
    // Another connection makes WIPDAT and puts one row in it inside its own transaction, and
    // commits before checkWIP runs; a count of 1 afterwards shows that checkWIP left that table as
    // it found it.
    other->begin();
    other->createTable(wipLayout());
    other->exec(QStringLiteral("INSERT INTO WIPDAT (JOBNO, STARTDATE) VALUES ('00000001', '2026-01-01 00:00:00')"));
    other->commit();
    ASSERT_TRUE(checkWIP(sharedDatabase()).ok());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WIPDAT")).toInt(), 1);
}

} // namespace
