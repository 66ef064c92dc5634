// Job numbers: the rule of the counter, the reserved numbers, and two
// stations drawing at once.
#include "JobsFixture.h"

#include "shop/jobs/JobNumbers.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>

using namespace dk;
using namespace dk::jobs;

namespace {

// Fixture that lays out the job register and counter for each case, then draws numbers through the
// same call the store uses.
class JobNumbersTest : public test::JobsTest {
protected:
    // The register holds exactly these jobs and the counter this value (none: no row).
    void setUpRegister(const QStringList &jobs, const QString &counter)
    {
        auto db = open();
        // Job lines are cleared along with the register, so only the jobs listed here are on file.
        db->exec(QStringLiteral("DELETE FROM JOB"));
        db->exec(QStringLiteral("DELETE FROM JOBLOG"));
        for (const QString &j : jobs)
            db->exec(QStringLiteral("INSERT INTO JOBLOG (JOB) VALUES (?)"), {j});
        // With an empty counter no MAXJOB row is written, which is the "no counter row" case.
        db->exec(QStringLiteral("DELETE FROM MAXJOB"));
        if (!counter.isEmpty())
            db->exec(QStringLiteral("INSERT INTO MAXJOB (JOB) VALUES (?)"), {counter});
    }
    QString draw()
    {
        QString job;
        // A failed draw is recorded but does not stop the test, so the returned number may be
        // empty and the comparison after it fails with the case name.
        const Outcome o = nextJobNo(sharedDatabase(), state().breakJob(), &job);
        EXPECT_TRUE(o.ok()) << o.message().toStdString();
        return job;
    }
};

TEST_F(JobNumbersTest, CounterRuleSkipsReservedAndUsedNumbers)
{
    // For example, with the counter at 00099997 the next two numbers are reserved, so the draw
    // gives 00100000. With the counter at 00000010 and jobs 11 and 12 on file, the draw skips past
    // them to 00000013.
    const struct { const char *name; QStringList jobs; const char *counter; const char *next; } cases[] = {
        {"counts up", {QStringLiteral("00001234")}, "00001234", "00001235"},
        {"counter without zeros", {QStringLiteral("00001500")}, "1500", "00001501"},
        {"counter on 00099998", {QStringLiteral("00001500"), QStringLiteral("00099998")}, "00099998", "00001501"},
        {"counter on the break job", {QStringLiteral("00001500"), QStringLiteral("00099999")}, "00099999", "00001501"},
        {"reserved only", {QStringLiteral("00099999")}, "00099998", "00000001"},
        {"no counter row", {QStringLiteral("00000500")}, "", "00000001"},
        {"next would be reserved", {}, "00099997", "00100000"},
        {"counter behind jobs on file", {QStringLiteral("00000011"), QStringLiteral("00000012")}, "00000010", "00000013"},
    };
    for (const auto &c : cases) {
        setUpRegister(c.jobs, QString::fromLatin1(c.counter));
        EXPECT_EQ(draw(), QString::fromLatin1(c.next)) << c.name;
        // After each draw, MAXJOB holds exactly one row, set to the number just handed out.
        EXPECT_EQ(scalar(QStringLiteral("SELECT JOB FROM MAXJOB")).toString(), QString::fromLatin1(c.next)) << c.name;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MAXJOB")).toInt(), 1) << c.name;
    }
}

TEST_F(JobNumbersTest, BreakJobFollowsTheFifthBreakCodeAndArchivedNumbersAreUsed)
{
    // Setting break code 5 to 12345 moves the break job to 00012345, as the skip at 00012344 →
    // 00012346 shows.
    state().breakCodes[5] = QStringLiteral("12345");
    setUpRegister({QStringLiteral("00001500")}, QStringLiteral("00012345"));
    EXPECT_EQ(draw(), QStringLiteral("00001501"));

    setUpRegister({}, QStringLiteral("00012343"));
    EXPECT_EQ(draw(), QStringLiteral("00012344"));
    EXPECT_EQ(draw(), QStringLiteral("00012346")) << "the break job is skipped";

    // Archived numbers count as used, so 00012347 is passed over.
    exec(QStringLiteral("INSERT INTO JOBARCH (JOB) VALUES ('00012347')"));
    EXPECT_EQ(draw(), QStringLiteral("00012348")) << "an archived job keeps its number";
}

TEST_F(JobNumbersTest, TwoStationsDrawingAtOnceGetDistinctNumbers)
{
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/jobs_draw_numbers");
    ASSERT_TRUE(QFile::exists(tool));
    // The fixture's own connection is dropped so that only the two tools hold the database while
    // they draw.
    state().db.reset();
    QProcess a, b;
    a.start(tool, {dbPath(), QStringLiteral("200")});
    b.start(tool, {dbPath(), QStringLiteral("200")});
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    const QStringList got = QString::fromLatin1(a.readAllStandardOutput() + b.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(got.size(), 400);
    const QSet<QString> distinct(got.begin(), got.end());
    EXPECT_EQ(distinct.size(), 400);
    for (const QString &j : got)
        EXPECT_TRUE(isJobNumber(j) && j > QStringLiteral("00001012")) << j.toStdString();
    // There are 400 draws from the fixture's counter of 00001012, with none skipped, so the
    // counter ends at 1012 + 400 = 00001412.
    EXPECT_EQ(scalar(QStringLiteral("SELECT JOB FROM MAXJOB")).toString(), QStringLiteral("00001412"));
}

} // namespace
