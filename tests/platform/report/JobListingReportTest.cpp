// The job listing as the job listing view prints it: selection by status
// and client, the criteria line, the chosen sort, totals and page numbers,
// read back from the printed PDF.
#include "JobLogTable.h"
#include "ReportTestSupport.h"

#include "platform/report/ReportRun.h"
#include "platform/report/SelectionFormula.h"

#include <QPrinter>
#include <QRegularExpression>

using namespace dk;
using namespace dk::report;

namespace {

// Five jobs, of which 1003 and 1005 have status 1 and the other three status 0. Alder Press has
// 1001 and 1003, and O'Brien Printing has 1002 and 1005. Each test prints to listing.pdf and reads
// the text back from it.
class JobListing : public test::ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // Each later job starts one day after the one before it. Job 1002 therefore starts on
        // 08/02/2007, and insertJob derives the dates 08/05, 08/09, 08/11 and 08/16 that its
        // printed row is expected to show.
        const QDate d(2007, 8, 1);
        test::insertJob(db(), {"00001001", "Alder Press", "Brochure, 4 colour", 0, 250.0, d, "AK"});
        test::insertJob(db(), {"00001002", "O'Brien Printing", "Letterhead", 0, 100.5, d.addDays(1), "BK"});
        test::insertJob(db(), {"00001003", "Alder Press", "Envelopes", 1, 75.0, d.addDays(2), "AK"});
        test::insertJob(db(), {"00001004", "Birchwood Foods",
                               "Menus for the autumn season, laminated, die-cut", 0, 1234.5, d.addDays(3), "CK"});
        test::insertJob(db(), {"00001005", "O'Brien Printing", "Annual report", 1, 900.0, d.addDays(4), "BK"});
    }

    // Prints through the printer, which writes a PDF here.
    QString print(ReportRun run)
    {
        // The run is set up for the job listing before the output file is named. Every test
        // expects an empty message back.
        setUpJobListing(run, false);
        m_report.printer()->setOutputFileName(pdf());
        return runReport(m_report, run).message();
    }

    QString pdf() const { return path(QStringLiteral("listing.pdf")); }

    ReportControl m_report;
};

// Returns -1 when the text is absent, so the tests use it both to compare positions and to check
// that a job was left out.
int at(const QString &text, const char *s)
{
    return text.indexOf(QLatin1String(s));
}

TEST_F(JobListing, OpenJobsDescendingShowCriteriaRowsTotalsAndPage)
{
    ReportRun run;
    // Status 0 selects 1001, 1002 and 1004, which total 250 + 100.5 + 1234.5 = 1585.00.
    run.selectionFormula = QStringLiteral("{JobLog.STATUS} = 0 ");
    // A leading "-" sorts descending, so 1004 comes before 1002, which comes before 1001.
    run.sortFields = {QStringLiteral("-{JOBLOG.JOB}")};
    run.formulas = {{QStringLiteral("Criteria"), QStringLiteral("For Open Jobs, All Clients.  Sorted by Job # descending.")}};
    ASSERT_EQ(print(run), QString());

    const QStringList pages = test::pdfPages(pdf());
    ASSERT_EQ(pages.size(), 1);
    const QString &p = pages[0];
    EXPECT_EQ(test::lineWith(p, QStringLiteral("Job Listing")), QStringLiteral("Job Listing"));
    // The expected line has one space where the formula has two, while the raw page text p still
    // keeps runs of spaces, as the next check shows.
    EXPECT_EQ(test::lineWith(p, QStringLiteral("For Open")),
              QStringLiteral("For Open Jobs, All Clients. Sorted by Job # descending."));
    EXPECT_EQ(test::lineWith(p, QStringLiteral("Press Date")),
              QStringLiteral("Open Job # Date Proof Press Date Bind Date Due Client CSR Description Price"));
    // The two headings of two words each read as two, not as one run of four.
    EXPECT_TRUE(p.contains(QRegularExpression(QStringLiteral("Press Date {2,}Bind Date {2,}Due")))) << p.toStdString();
    EXPECT_EQ(test::lineWith(p, QStringLiteral("00001002")),
              QStringLiteral("Open 00001002 08/02/2007 08/05/2007 08/09/2007 08/11/2007 08/16/2007 O'Brien Printing BK "
                             "Letterhead $100.50"));
    EXPECT_LT(at(p, "00001004"), at(p, "00001002"));
    EXPECT_LT(at(p, "00001002"), at(p, "00001001"));
    EXPECT_EQ(at(p, "00001003"), -1);
    EXPECT_EQ(at(p, "00001005"), -1);
    EXPECT_EQ(at(p, "Closed"), -1);
    // The long description wraps inside its column instead of being cut.
    EXPECT_NE(at(p, "die-cut"), -1);
    EXPECT_EQ(test::lineWith(p, QStringLiteral("jobs listed")), QStringLiteral("3 jobs listed $1,585.00"));
    EXPECT_EQ(test::lineWith(p, QStringLiteral("Page")), QStringLiteral("Printed 08/27/2007 2:05 PM Page 1 of 1"));
}

TEST_F(JobListing, ClientWithAnApostropheSelectsAndSortsByDescription)
{
    ReportRun run;
    // formulaQuote wraps the name so that its apostrophe does not end the literal. This selects
    // 1002 and 1005, totalling 100.5 + 900 = 1000.50.
    run.selectionFormula = QStringLiteral("{JobLog.ACCTNAME} = ") + formulaQuote(QStringLiteral("O'Brien Printing"));
    // A leading "+" sorts ascending by DESC, so "Annual report" comes first.
    run.sortFields = {QStringLiteral("+{JOBLOG.DESC}")};
    run.formulas = {{QStringLiteral("Criteria"), QStringLiteral("For All Jobs, O'Brien Printing.  Sorted by Description.")}};
    ASSERT_EQ(print(run), QString());

    const QString p = test::pdfPages(pdf()).value(0);
    EXPECT_NE(at(p, "For All Jobs, O'Brien Printing."), -1);
    EXPECT_LT(at(p, "Annual report"), at(p, "Letterhead"));   // 1005 before 1002
    EXPECT_TRUE(test::lineWith(p, QStringLiteral("00001005")).startsWith(QStringLiteral("Closed 00001005 ")));
    EXPECT_EQ(at(p, "Alder Press"), -1);
    EXPECT_EQ(test::lineWith(p, QStringLiteral("jobs listed")), QStringLiteral("2 jobs listed $1,000.50"));
}

TEST_F(JobListing, NoSelectionListsEveryJobInTheTemplatesOrder)
{
    ASSERT_EQ(print(ReportRun()), QString());
    const QString p = test::pdfPages(pdf()).value(0);
    EXPECT_LT(at(p, "00001001"), at(p, "00001002"));
    EXPECT_LT(at(p, "00001004"), at(p, "00001005"));
    // All five jobs are listed: 250 + 100.5 + 75 + 1234.5 + 900 = 2560.00.
    EXPECT_EQ(test::lineWith(p, QStringLiteral("jobs listed")), QStringLiteral("5 jobs listed $2,560.00"));
    // With no formula given the criteria line is the template's own (empty).
    EXPECT_EQ(at(p, "For "), -1);
}

} // namespace
