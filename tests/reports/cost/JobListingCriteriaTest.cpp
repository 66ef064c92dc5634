// One criteria object gives the job listing's grid statement and its report
// run: for every kind of choice, the grid and the paper select the same jobs
// in the same order (read through the report's own query).
#include "CostViewFixture.h"

#include "platform/db/DbError.h"
#include "platform/db/SchemaSql.h"
#include "platform/report/ControlTexts.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportQuery.h"
#include "platform/report/ReportRun.h"
#include "platform/report/SelectionFormula.h"
#include "reports/cost/JobListingCriteria.h"

#include <algorithm>

using namespace dk;
using dk::cost::JobListingCriteria;

namespace {

// Each helper reads one criteria object its own way and returns the JOB values in row order, so
// the two lists can be compared element by element, order included.
class JobListingCriteriaTest : public test::CostViewTest {
protected:
    QStringList gridJobs(const JobListingCriteria &c)
    {
        QVariantList params;
        // gridSql returns the statement and fills params with the values it binds; both go to the
        // shared database together.
        const QString sql = c.gridSql(&params);
        QStringList out;
        for (const db::Row &r : db().query(sql, params))
            out << r.text(QStringLiteral("JOB"));
        return out;
    }
    QStringList paperJobs(const JobListingCriteria &c)
    {
        report::ReportRun run;
        // fillRun puts the selection formula and the sort fields into the run; those are the only
        // two parts of the run read below.
        c.fillRun(run);
        const auto t = report::ReportTemplate::load(dataDir() + QStringLiteral("WIPList.rpt"));
        report::ReportSources sources;
        // Every table of the template points at the same database file, so the report reads the
        // rows the grid statement reads.
        for (int i = 0; i < t.tables.size(); ++i)
            sources.tableFiles << dbPath();
        QList<report::SortKey> sort;
        // Sort fields are parsed in the run's order, so the report breaks ties the way the run
        // lists them.
        for (const QString &f : run.sortFields)
            sort << report::parseSortField(f);
        const report::ReportData data = report::runReportQuery(t, sources, report::SelectionFormula::parse(run.selectionFormula), sort);
        // Index of the JOBLOG.JOB column in the report result, used to pick that value out of each
        // row.
        const int job = data.indexOf(*report::parseFieldRef(QStringLiteral("JOBLOG.JOB")));
        QStringList out;
        for (const QVariantList &row : data.rows)
            out << row.value(job).toString();
        return out;
    }
};

TEST_F(JobListingCriteriaTest, GridAndPaperSelectTheSameJobsInTheSameOrder)
{
    // Many clients: the sample's own, one with an apostrophe, and hundreds
    // more that hold no job (a choice of 500 clients is one flat list).
    QStringList many{QStringLiteral("O'Brien & Sons"), QStringLiteral("Blue Oak Dental")};
    // The 498 generated names plus the two named clients make the 500 clients.
    for (int i = 0; i < 498; ++i)
        many << QStringLiteral("Client %1").arg(i);
    struct Case { int status; QStringList clients; const char *sort; bool descending; };
    const Case cases[] = {
        {-1, {}, "", false},
        {0, {}, "JOBLOG.JOB", true},
        {1, {}, "JOBLOG.ACCTNAME", false},
        {-1, {QStringLiteral("O'Brien & Sons")}, "JOBLOG.STATUS", false},
        {0, {QStringLiteral("O'Brien & Sons")}, "JOBLOG.DUEDATE", true},
        {-1, many, "JOBLOG.ACCTNAME", true},
        {0, many, "JOBLOG.ESTCOST", false},
    };
    for (const Case &c : cases) {
        JobListingCriteria k;
        k.status = c.status;
        k.clients = c.clients;
        k.sortField = QString::fromLatin1(c.sort);
        k.descending = c.descending;
        const QStringList grid = gridJobs(k);
        // Only the first 120 characters of the formula go into the trace, since the 500-client
        // formula is long.
        SCOPED_TRACE(k.selection().text().left(120).toStdString());
        EXPECT_EQ(paperJobs(k), grid);
        // With no client and a negative status nothing is filtered, so all twelve sample jobs come
        // back; every other case must still match at least one job.
        if (c.clients.isEmpty() && c.status < 0)
            EXPECT_EQ(grid.size(), 12);
        else
            EXPECT_FALSE(grid.isEmpty());
    }
}

TEST_F(JobListingCriteriaTest, TheSortFieldIsQuotedAsOneNameWhateverItHolds)
{
    // A double quote in the sort field once closed the quoted name and let
    // the rest into the statement: here a descending order and a comment
    // that cut off the tie-breaker.
    JobListingCriteria k;
    // The sort field holds a double quote, a DESC and a comment marker after the real name.
    k.sortField = QStringLiteral("JOBLOG.JOB\" DESC --");
    QVariantList params;
    const QString sql = k.gridSql(&params);
    // The inner quote is doubled and each part wrapped in quotes, so the whole text stays one
    // identifier.
    EXPECT_TRUE(sql.contains(QStringLiteral("ORDER BY \"JOBLOG\".\"JOB\"\" DESC --\""))) << sql.toStdString();
    EXPECT_THROW(db().query(sql, params), db::DbError) << "taken as a name, and no field has that name";

    k.sortField = QStringLiteral("JOBLOG.JOB");
    const QStringList ascending = gridJobs(k);
    ASSERT_EQ(ascending.size(), 12);
    // Job numbers are zero-padded to the same width, so sorting them as text is also numeric
    // order.
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
}

TEST(QuoteIdent, DoublesTheQuotesInsideTheName)
{
    using db::schema_sql::quoteIdent;
    // A quote inside the name is doubled and the result is wrapped in quotes, so a lone quote
    // becomes four characters and an empty name becomes two.
    const struct { const char *name, *quoted; } cases[] = {
        {"DESC", "\"DESC\""},
        {"JOB\" DESC --", "\"JOB\"\" DESC --\""},
        {"\"", "\"\"\"\""},
        {"", "\"\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(quoteIdent(QString::fromLatin1(c.name)), QString::fromLatin1(c.quoted)) << c.name;
}

TEST_F(JobListingCriteriaTest, TheBuilderQuotesAndTheParserRefusesNestingPastItsLimit)
{
    using report::Selection;
    // allOf joins its parts with And, anyOf puts its Or terms in parentheses, apostrophes in
    // values are doubled, and dates are written as Date (y, mm, dd).
    const Selection s = Selection::allOf({Selection::equals(QStringLiteral("JobLog.STATUS"), 0),
                                          Selection::anyOf(QStringLiteral("JobLog.ACCTNAME"), {QStringLiteral("O'Brien"), QStringLiteral("Acme")}),
                                          Selection::inDates(QStringLiteral("JobLog.DUEDATE"), QDate(2007, 8, 1), QDate(2007, 8, 31))});
    EXPECT_EQ(s.text(), QStringLiteral("{JobLog.STATUS} = 0 And ({JobLog.ACCTNAME} = 'O''Brien' Or {JobLog.ACCTNAME} = 'Acme') "
                                       "And {JobLog.DUEDATE} in Date (2007, 08, 01) to Date (2007, 08, 31)"));
    EXPECT_NO_THROW(report::SelectionFormula::parse(s.text()));
    // Empty parts, including an anyOf with no values, drop out, so this combination is empty.
    EXPECT_TRUE(Selection::allOf({Selection(), Selection::anyOf(QStringLiteral("JobLog.ACCTNAME"), {})}).isEmpty());

    // 2,000 terms in a chain parse and run; 40 levels of parentheses are refused, not a crash.
    QStringList terms;
    // Each number is padded to eight digits, so 7 becomes 00000007.
    for (int i = 0; i < 2000; ++i)
        terms << QStringLiteral("{JobLog.JOB} = '%1'").arg(i, 8, 10, QLatin1Char('0'));
    EXPECT_NO_THROW(report::SelectionFormula::parse(terms.join(QStringLiteral(" Or "))));
    QString nested = QStringLiteral("{JobLog.STATUS} = 0");
    // Forty Not wrappers make forty levels of parentheses; the parser must throw a ReportError
    // whose description mentions nesting.
    for (int i = 0; i < 40; ++i)
        nested = QStringLiteral("Not (") + nested + QLatin1Char(')');
    try {
        report::SelectionFormula::parse(nested);
        ADD_FAILURE() << "a formula nested 40 levels deep was read";
    } catch (const report::ReportError &e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("nested"))) << e.text().toStdString();
    }
    nested = QStringLiteral("{JobLog.STATUS} = 0");
    // A hundred thousand plain parentheses, far past the nesting limit, must also end in a
    // ReportError.
    for (int i = 0; i < 100000; ++i)
        nested = QLatin1Char('(') + nested + QLatin1Char(')');
    EXPECT_THROW(report::SelectionFormula::parse(nested), report::ReportError);
}

} // namespace
