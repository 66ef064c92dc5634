// A grouped report over several pages: group headers and subtotals, grand
// totals, a date-range selection, formula fields and page numbers; and a
// report that reads a view's temporary query through its open connection.
#include "ReportTestSupport.h"

#include "platform/db/Database.h"
#include "platform/report/ReportControl.h"
#include "platform/report/ValueFormat.h"
#include "platform/text/HoursMinutes.h"

#include <QFile>
#include <QLocale>

using namespace dk;
using namespace dk::report;

namespace {

// Expected totals for one employee, built in C++ as the rows are inserted, so the report's own
// totals can be checked against them.
struct Totals {
    qint64 minutes = 0;
    double amount = 0;
    int days = 0;
};

class GroupedReport : public test::ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // The WORK table is created through the platform's table definitions: two-character
        // employee IDs, eight-character job codes and 80-character notes.
        db::TableDef work{QStringLiteral("WORK"),
                          {db::FieldDef::text(QStringLiteral("EMPLID"), 2), db::FieldDef::of(QStringLiteral("DATE"), db::FieldType::DateTime),
                           db::FieldDef::text(QStringLiteral("JOB"), 8), db::FieldDef::text(QStringLiteral("NOTE"), 80),
                           db::FieldDef::of(QStringLiteral("MINUTES"), db::FieldType::Long),
                           db::FieldDef::of(QStringLiteral("AMOUNT"), db::FieldType::Double)},
                          {}};
        db().createTable(work);
        db().createTable({QStringLiteral("EMPLOYEES"),
                          {db::FieldDef::text(QStringLiteral("EMPLID"), 2), db::FieldDef::text(QStringLiteral("NAME"), 25)},
                          {}});
        db().exec(QStringLiteral("INSERT INTO EMPLOYEES VALUES ('01', 'Ann Smith'), ('02', 'Bob Jones'), ('03', 'Cy Wolfe')"));
        const QStringList ids = {"01", "02", "03"};
        // Each of the three employees gets 70 daily rows. Minutes are 30 + ((i+e) mod 7) * 15, so
        // they run from 30 to 120. Every ninth row carries a long note so that the note column has
        // to wrap.
        for (int e = 0; e < ids.size(); ++e)
            for (int i = 0; i < 70; ++i)
                add(ids[e], QDateTime(QDate(2007, 7, 1).addDays(i), QTime(0, 0)), 30 + ((i + e) % 7) * 15,
                    i % 9 == 0 ? QStringLiteral("Press check with the client, waiting for approval of the second proof")
                               : QStringLiteral("Run"));
    }

    void add(const QString &empl, const QDateTime &when, int minutes, const QString &note)
    {
        // Amount is 0.75 per minute, so the largest row amount is 120 * 0.75 = 90, which the grand
        // total line shows as "largest".
        const double amount = minutes * 0.75;
        db().exec(QStringLiteral("INSERT INTO WORK VALUES (?, ?, ?, ?, ?, ?)"),
                  {empl, when, QStringLiteral("0000%1").arg(1000 + minutes), note, minutes, amount});
        // operator[] creates the employee's entry even when the row falls outside the range,
        // leaving that employee's totals at zero.
        Totals &t = m_totals[empl];
        // With no range set, every row counts. Otherwise only rows whose date lies within the
        // range count, both ends included, matching the report's selection.
        if (!m_from.isValid() || (when.date() >= m_from && when.date() <= m_to)) {
            t.minutes += minutes;
            t.amount += amount;
            ++t.days;
        }
    }

    // The report is printed to a PDF file, with data file 0 set to the test database.
    // printReport's text is returned, and the tests expect it to be empty on success.
    QString run()
    {
        m_report.setReportFileName(dataDir() + QStringLiteral("GroupTest.rpt"));
        m_report.setDestination(ReportControl::Destination::File);
        m_report.setPrintFileName(path(QStringLiteral("work.pdf")));
        m_report.setDataFile(0, dbPath());
        return m_report.printReport();
    }

    // Expected money and hours are written by the same formatters the report uses, so the text
    // comparisons match exactly.
    static QString money(double v) { return ValueFormat::parse(QStringLiteral("currency")).format(v); }
    static QString hours(qint64 m) { return text::hoursText(m, 3); }

    QHash<QString, Totals> m_totals;
    QDate m_from, m_to;
    ReportControl m_report;
};

// The 210 rows span at least four pages. Every page must carry its "Page i of n" line, the title
// and the column headings; the introduction appears only on page one.
TEST_F(GroupedReport, GroupsSubtotalsGrandTotalAndPageNumbersOnEveryPage)
{
    ASSERT_EQ(run(), QString());
    const QStringList pages = test::pdfPages(path(QStringLiteral("work.pdf")));
    ASSERT_GE(pages.size(), 4);
    EXPECT_EQ(m_report.lastPageCount(), pages.size());
    const QString n = QString::number(pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(test::lineWith(pages[i], QStringLiteral("Page ")), QStringLiteral("Page %1 of %2").arg(i + 1).arg(n));
        EXPECT_NE(pages[i].indexOf(QStringLiteral("Work by Employee")), -1) << "title on page " << i + 1;
        EXPECT_EQ(test::lineWith(pages[i], QStringLiteral("Job #")), QStringLiteral("Date Job # Note Hours Amount"))
            << "column headings on page " << i + 1;
        EXPECT_EQ(pages[i].contains(QStringLiteral("Report of the work booked")), i == 0);
    }
    const QString all = pages.join(QLatin1Char('\n'));
    // The page header names the employee whose rows the page begins with.
    EXPECT_EQ(test::lineWith(pages.first(), QStringLiteral("Date Range")),
              QStringLiteral("Ann Smith Date Range: All Dates Printed 08/27/2007"));
    EXPECT_EQ(test::lineWith(pages.last(), QStringLiteral("Date Range")),
              QStringLiteral("Cy Wolfe Date Range: All Dates Printed 08/27/2007"));

    // The grand total is the sum of the per-employee expectations. Each group header must appear
    // after the previous one, so the groups keep employee order.
    Totals grand;
    QStringList names = {"Ann Smith", "Bob Jones", "Cy Wolfe"};
    int previous = -1;
    for (int e = 0; e < 3; ++e) {
        const Totals t = m_totals.value(QStringLiteral("0%1").arg(e + 1));
        const int header = all.indexOf(QStringLiteral("Employee 0%1 - %2").arg(e + 1).arg(names[e]));
        EXPECT_GT(header, previous);
        previous = header;
        EXPECT_EQ(test::lineWith(all, QStringLiteral("Total for ") + names[e]),
                  QStringLiteral("Total for %1 (%2 days) %3 %4").arg(names[e]).arg(t.days).arg(hours(t.minutes), money(t.amount)));
        grand.minutes += t.minutes;
        grand.amount += t.amount;
        grand.days += t.days;
    }
    EXPECT_EQ(test::lineWith(all, QStringLiteral("Grand Total")),
              QStringLiteral("Grand Total (%1 days, largest %2) %3 %4")
                  .arg(grand.days)
                  .arg(money(120 * 0.75), hours(grand.minutes), money(grand.amount)));
    // Rows keep the date order within each group; the long note wraps.
    EXPECT_LT(all.indexOf(QStringLiteral("07/01/2007")), all.indexOf(QStringLiteral("07/02/2007")));
    EXPECT_NE(all.indexOf(QStringLiteral("second proof")), -1);
}

// Rows run from the day before the month to the day after it. The two outside days are dropped,
// leaving 31 days plus the afternoon row on the last day: 32. The second employee's only row falls
// after the month, so that name must not appear. The sort is date descending.
TEST_F(GroupedReport, DateRangeSelectionTakesWholeDaysAndSortsDescending)
{
    m_from = QDate(2007, 8, 1);
    m_to = QDate(2007, 8, 31);
    // The rows from SetUp are deleted below, so their expected totals are cleared as well.
    m_totals.clear();
    db().exec(QStringLiteral("DELETE FROM WORK"));
    for (int i = -1; i <= 31; ++i)
        add(QStringLiteral("01"), QDateTime(QDate(2007, 8, 1).addDays(i), QTime(0, 0)), 60, QStringLiteral("Run"));
    add(QStringLiteral("01"), QDateTime(QDate(2007, 8, 31), QTime(14, 0)), 45, QStringLiteral("Late on the last day"));
    add(QStringLiteral("02"), QDateTime(QDate(2007, 9, 1), QTime(0, 0)), 45, QStringLiteral("Next month"));

    m_report.setSelectionFormula(QStringLiteral("{Work.DATE} in Date (2007, 08, 01) to Date (2007, 08, 31)"));
    m_report.setFormula(0, QStringLiteral("DateRange= 'Date Range: 08/01/2007-08/31/2007'"));
    m_report.setSortField(0, QStringLiteral("-{Work.DATE}"));
    ASSERT_EQ(run(), QString());
    const QString all = test::pdfPages(path(QStringLiteral("work.pdf"))).join(QLatin1Char('\n'));

    EXPECT_NE(all.indexOf(QStringLiteral("Date Range: 08/01/2007-08/31/2007")), -1);
    EXPECT_EQ(all.indexOf(QStringLiteral("07/31/2007")), -1);
    EXPECT_EQ(all.indexOf(QStringLiteral("09/01/2007")), -1);
    EXPECT_EQ(all.indexOf(QStringLiteral("Bob Jones")), -1);
    EXPECT_NE(all.indexOf(QStringLiteral("Late on the last day")), -1);
    const int body = all.indexOf(QStringLiteral("Employee 01"));
    // The search starts at the first group header so that dates in the page header are not
    // matched.
    EXPECT_LT(all.indexOf(QStringLiteral("08/31/2007"), body), all.indexOf(QStringLiteral("08/30/2007"), body));
    EXPECT_LT(all.indexOf(QStringLiteral("08/02/2007"), body), all.indexOf(QStringLiteral("08/01/2007"), body));
    const Totals t = m_totals.value(QStringLiteral("01"));
    EXPECT_EQ(t.days, 32);
    EXPECT_EQ(test::lineWith(all, QStringLiteral("Total for Ann Smith")),
              QStringLiteral("Total for Ann Smith (32 days) %1 %2").arg(hours(t.minutes), money(t.amount)));
}

// The temporary view exists only on the result database's connection. The report can see it only
// because setDataConnection hands it that connection. The main file is attached as main_db so the
// view can read WORK.
TEST_F(GroupedReport, ReadsATemporaryQueryThroughTheViewsConnectionAndJoinsTheMainFile)
{
    // A view's result database: its query lives only on the view's connection.
    const QString result = dataDir() + QStringLiteral("~~1234.mdb");
    auto resultDb = db::Database::create(result);
    resultDb->attach(dbPath(), QStringLiteral("main_db"));
    resultDb->exec(QStringLiteral("CREATE TEMP VIEW Summary AS SELECT EMPLID, SUM(MINUTES) AS MINUTES, COUNT(*) AS DAYS "
                                  "FROM main_db.WORK GROUP BY EMPLID"));
    QFile f(dataDir() + QStringLiteral("Summary.rpt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The template cross-joins JobLog with the employees and inner-joins Summary on EMPLID. It
    // sorts by minutes descending and sums the minutes in the report footer.
    f.write(R"({ "format": "dravick-report/1", "title": "Summary",
      "tables": [ { "alias": "JobLog", "table": "JOBLOG" },
                  { "alias": "Empl", "table": "EMPLOYEES", "join": "cross" },
                  { "alias": "Summary", "table": "SUMMARY", "join": "inner", "on": [["Summary.EMPLID", "Empl.EMPLID"]] } ],
      "sort": [ "-{Summary.MINUTES}" ],
      "columns": [ { "field": "Empl.NAME", "heading": "Name", "width": 120 },
                   { "field": "Summary.MINUTES", "heading": "Hours", "width": 60, "format": "minutes:3", "total": "sum" } ],
      "reportFooter": [ { "left": "All", "totals": true } ] })");
    f.close();
    // Shaped like a job cost run: only data file 2 is set; the others are read
    // from the file the template names beside it.
    db().exec(QStringLiteral("INSERT INTO JOBLOG (JOB) VALUES ('00001001')"));
    m_report.setReportFileName(f.fileName());
    m_report.setDestination(ReportControl::Destination::File);
    m_report.setPrintFileName(path(QStringLiteral("summary.pdf")));
    m_report.setDataFile(2, result);
    m_report.setDataConnection(resultDb.get());
    m_report.setSelectionFormula(QStringLiteral("{JobLog.JOB} = '00001001'"));
    ASSERT_EQ(m_report.printReport(), QString());

    const QString p = test::pdfPages(path(QStringLiteral("summary.pdf"))).value(0);
    qint64 total = 0;
    for (const Totals &t : m_totals)
        total += t.minutes;
    // The third employee's line shows that employee's summed minutes; the footer shows all minutes
    // together.
    EXPECT_EQ(test::lineWith(p, QStringLiteral("Cy Wolfe")), QStringLiteral("Cy Wolfe %1").arg(hours(m_totals["03"].minutes)));
    EXPECT_EQ(test::lineWith(p, QStringLiteral("All")), QStringLiteral("All %1").arg(hours(total)));
    // The connection is handed back as it was: nothing of the run stays attached.
    EXPECT_EQ(resultDb->query(QStringLiteral("PRAGMA database_list")).size(), 3);   // main, temp, main_db
}

} // namespace
