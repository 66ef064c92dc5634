// The production analysis: the month and year windows, the zero divisors
// and the whole-number display on a small shop, and the view's ticks,
// grids and reports on the sample shop.
#include "ProductivityFixture.h"

#include "platform/text/HoursMinutes.h"

#include "shop/productivity/ProdAnalysisStore.h"
#include "shop/productivity/ProductivitySql.h"
#include "reports/productivity/ProductionAnalysisView.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"

#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

using namespace dk;
using namespace dk::productivity;

namespace {

// Fixture with one department "02", three operations and one employee "07". Only 001 and 002 get
// an employee standard, and 001's is zero. So 003 bookings must yield no analysis row, and 001
// exercises the zero divisors.
class AnalysisFigures : public test::ProductivityTest {
protected:
    void SetUp() override
    {
        setUpShop(false);
        addDept(QStringLiteral("02"), QStringLiteral("Press"), 16);
        addOperation(QStringLiteral("02"), QStringLiteral("001"), QStringLiteral("Makeready"), 100);
        addOperation(QStringLiteral("02"), QStringLiteral("002"), QStringLiteral("Press run"), 100);
        addOperation(QStringLiteral("02"), QStringLiteral("003"), QStringLiteral("Wash-up"), 100);
        addEmployee(QStringLiteral("07"), QStringLiteral("Gus"), 8);
        // Gives 001 a standard of 0.0 and 002 a standard of 1000.0; 003 gets none.
        for (const char *opn : {"001", "002"})
            db().exec(QStringLiteral("INSERT INTO EMPLSTD (EMPLID, DEPTID, OPN, STD) VALUES ('07','02',?,?)"),
                      {QString::fromLatin1(opn), QString::fromLatin1(opn) == QLatin1String("001") ? 0.0 : 1000.0});
        // The department standard exists only for 002, so the equipment query on department 02
        // returns that one operation.
        db().exec(QStringLiteral("INSERT INTO DEPTSTD (DEPTID, OPN, STD) VALUES ('02','002',1000)"));
    }
    // Writes each booking to both the employee and the department detail tables, so employees()
    // and equipment() read the same facts; qty goes to STD and minutes to TIME.
    void produced(const QDateTime &when, const char *opn, double qty, double minutes)
    {
        db().exec(QStringLiteral("INSERT INTO EMPLSTDDETL (EMPLID, DEPTID, OPN, DATE, STD, TIME) VALUES ('07','02',?,?,?,?)"),
                  {QString::fromLatin1(opn), when, qty, minutes});
        db().exec(QStringLiteral("INSERT INTO DEPTSTDDETL (DEPTID, OPN, DATE, STD, TIME) VALUES ('02',?,?,?,?)"),
                  {QString::fromLatin1(opn), when, qty, minutes});
    }
    // All windows are measured from 14:05 on 27 Aug 2007. The month starts 1 Aug 00:00 and the
    // year starts 1 Jan 00:00, both inclusive, and the end is that moment, so later bookings fall
    // outside.
    const AnalysisWindows w = AnalysisWindows::at(QDateTime(QDate(2007, 8, 27), QTime(14, 5)));
};

TEST_F(AnalysisFigures, WindowsRatesAndVariance)
{
    produced(QDateTime(QDate(2007, 1, 1), QTime(0, 0)), "002", 1800, 120);   // first moment of the year
    produced(QDateTime(QDate(2007, 8, 1), QTime(0, 0)), "002", 900, 60);     // first moment of the month
    produced(QDateTime(QDate(2007, 8, 27), QTime(15, 0)), "002", 5000, 60);  // after now: not counted
    produced(QDateTime(QDate(2006, 12, 31), QTime(23, 59)), "002", 7000, 60); // last year
    produced(QDateTime(QDate(2007, 3, 1), QTime(8, 0)), "003", 10, 60);       // no standard: no row
    produced(QDateTime(QDate(2007, 3, 1), QTime(8, 0)), "001", 0, 0);         // nothing produced, no standard rate

    // Two rows come back, 001 and 002, ordered by op code; 003 is dropped because it has no
    // standard.
    const QList<AnalysisRow> rows = ProdAnalysisStore::employees(db(), {QStringLiteral("07")}, w);
    ASSERT_EQ(rows.size(), 2);
    // Makeready has zero quantity, zero minutes and a zero standard; every derived figure must
    // come out 0 rather than dividing by zero. Its only booking is in March, so it has no month
    // figures.
    const AnalysisRow &mr = rows[0];
    EXPECT_EQ(mr.opCode, QStringLiteral("02001"));
    EXPECT_EQ(mr.ytdPerHour(), 0);
    EXPECT_EQ(mr.ytdAverage(), 0);
    EXPECT_EQ(mr.stdAverage(), 0);
    EXPECT_EQ(mr.variance(), 0);
    EXPECT_FALSE(mr.hasMonth);
    const AnalysisRow &r = rows[1];
    EXPECT_EQ(r.name, QStringLiteral("Gus"));
    EXPECT_EQ(r.descr, QStringLiteral("Press run"));
    // Year to date counts only the 1 Jan and 1 Aug bookings: 1800 + 900 = 2700 units and 120 + 60
    // = 180 minutes, or 3 hours. The 15:00 booking is after now and the 31 Dec one is last year.
    EXPECT_EQ(r.ytdQty, 2700);
    EXPECT_EQ(r.ytdHours, 3);
    // 2700 / 3 = 900 per hour; against the standard of 1000 that is 10% under, which is read as
    // -10.
    EXPECT_EQ(r.ytdPerHour(), 900);
    EXPECT_EQ(r.variance(), -10);
    // Only the 1 Aug 00:00 booking is in the month: 900 units over 60 minutes, so 1 hour.
    EXPECT_EQ(r.mtdQty, 900);
    EXPECT_EQ(r.mtdHours, 1);
    EXPECT_EQ(text::durationText(r.mtdAverage(), 4), QStringLiteral("0000:00"));
    EXPECT_EQ(ProdAnalysisStore::equipment(db(), {QStringLiteral("02")}, w).size(), 1);
    // Nothing ticked asks for id 00: nobody.
    EXPECT_TRUE(ProdAnalysisStore::employees(db(), {}, w).isEmpty());
    // An id carrying a quote and an OR clause must match nobody, not widen the query to every
    // employee.
    EXPECT_TRUE(ProdAnalysisStore::employees(db(), {QStringLiteral("07' OR '1'='1")}, w).isEmpty());

    // wholeNumber rounds halves to even: 2.5 goes down to 2 and 3.5 goes up to 4. The sign is
    // kept, so -10.4 shows -10.
    EXPECT_EQ(wholeNumber(2.5), QStringLiteral("2"));
    EXPECT_EQ(wholeNumber(3.5), QStringLiteral("4"));
    EXPECT_EQ(wholeNumber(-10.4), QStringLiteral("-10"));
    // The number is hours. The hour part is zero-padded to the given width of 4 and 0.5 h shows as
    // 30 minutes. A value wider than the width (12345) is shown in full, not cut.
    EXPECT_EQ(text::durationText(1.5, 4), QStringLiteral("0001:30"));
    EXPECT_EQ(text::durationText(12345.5, 4), QStringLiteral("12345:30"));
}

// Fixture for the analysis view on the sample shop data.
class AnalysisView : public test::ProductivityTest {
protected:
    // The view is shown and made the active window so visibility checks and simulated clicks act
    // on it.
    std::unique_ptr<ProductionAnalysisView> openView()
    {
        auto v = std::make_unique<ProductionAnalysisView>();
        v->resize(1200, 700);
        v->show();
        QApplication::setActiveWindow(v.get());
        return v;
    }
    // lstSel0 is the employee list and lstSel1 the department list; each item reads "id-name".
    static QListWidget *list(ProductionAnalysisView &v, int i) { return v.findChild<QListWidget *>(QStringLiteral("lstSel%1").arg(i)); }
    // Only changes the check state; the grid is not refreshed until Apply.
    static void tick(QListWidget *l, int row) { l->item(row)->setCheckState(Qt::Checked); }
};

TEST_F(AnalysisView, TicksApplyTabsAndReports)
{
    auto v = openView();
    EXPECT_EQ(m_prompter.messages(), QStringList());
    EXPECT_EQ(list(*v, 0)->count(), 6);
    // The apostrophe in the name must survive loading into the list.
    EXPECT_EQ(list(*v, 0)->item(2)->text(), QStringLiteral("03-Dana O'Neil"));
    EXPECT_EQ(list(*v, 1)->item(1)->text(), QStringLiteral("02-Press"));
    EXPECT_TRUE(list(*v, 0)->isVisible());
    EXPECT_FALSE(list(*v, 1)->isVisible());
    EXPECT_EQ(v->gridModel()->rowCount(), 0); // nothing ticked yet
    EXPECT_EQ(v->getIDList(0), QStringList{QStringLiteral("00")});

    tick(list(*v, 0), 1); // 02 Tom Becker
    tick(list(*v, 0), 5); // 06 Pat Kowalski
    EXPECT_EQ(v->gridModel()->rowCount(), 0); // not before Apply
    QTest::mouseClick(v->findChild<QPushButton *>(QStringLiteral("btnApply")), Qt::LeftButton);
    EXPECT_EQ(v->getIDList(0), (QStringList{"02", "06"}));
    QStringList shown;
    for (int r = 0; r < v->gridModel()->rowCount(); ++r)
        shown << v->gridModel()->index(r, 0).data().toString() + QLatin1Char(' ') + v->gridModel()->index(r, 1).data().toString();
    // Rows come grouped by employee in tick order, then op code. Pat's operations belong to
    // department 03.
    EXPECT_EQ(shown, (QStringList{"Tom Becker 02001", "Tom Becker 02002", "Pat Kowalski 03001", "Pat Kowalski 03002"}));
    // Tom's press run this month, as the terminals reported it.
    const auto month = db().first(QStringLiteral("SELECT SUM(STD) AS Q, SUM(\"TIME\") AS M FROM EMPLSTDDETL WHERE EMPLID = '02' "
                                                 "AND DEPTID = '02' AND OPN = '002' AND DATE >= '2007-08-01' AND DATE <= '2007-08-27 14:05:09'"));
    ASSERT_TRUE(month);
    // TIME holds minutes, so dividing by 60 gives the hours the view shows.
    const double qty = month->number(QStringLiteral("Q")), hours = month->number(QStringLiteral("M")) / 60.0;
    EXPECT_GT(qty, 0);
    EXPECT_EQ(v->gridModel()->value(1, QStringLiteral("MTDSTD")).toDouble(), qty);
    // Column 4 shows the month's hours as a duration and column 5 shows quantity per hour as a
    // whole number, both matching the formatters tested above.
    EXPECT_EQ(v->gridModel()->index(1, 4).data().toString(), text::durationText(hours, 4));
    EXPECT_EQ(v->gridModel()->index(1, 5).data().toString(), wholeNumber(qty / hours));
    EXPECT_EQ(v->gridModel()->index(1, 11).data().toString(), QStringLiteral("5000"));
    EXPECT_EQ(v->gridModel()->index(1, 12).data().toString(), QStringLiteral("0000:00"));

    // Choosing the equipment type shows the department list and switches to the second tab.
    QTest::mouseClick(v->findChild<QRadioButton *>(QStringLiteral("optType1")), Qt::LeftButton);
    EXPECT_TRUE(list(*v, 1)->isVisible());
    EXPECT_EQ(v->findChild<QTabWidget *>(QStringLiteral("tabView"))->currentIndex(), 1);
    tick(list(*v, 1), 2); // 03 Bindery
    // refreshView is called directly, so ticking Bindery fills the equipment grid without a click
    // on Apply.
    v->refreshView();
    EXPECT_EQ(v->equipmentGrid()->gridModel()->rowCount(), 3);
    EXPECT_EQ(v->equipmentGrid()->gridModel()->index(0, 0).data().toString(), QStringLiteral("03001"));

    // Printing follows the tab shown, so the equipment report file and its title are used.
    const QStringList pages = printPdf(*v);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(v->reportControl().reportFileName(), dataDir() + QStringLiteral("EquipProdAnalysis.rpt"));
    EXPECT_EQ(v->reportControl().windowTitle(), QStringLiteral("Production Analysis - Equipment"));
    EXPECT_EQ(test::lineWith(pages[0], QStringLiteral("Department 03")), QStringLiteral("Department 03 Bindery"));
    // The 03001 line carries the operation's description.
    EXPECT_NE(test::lineWith(pages[0], QStringLiteral("03001")).indexOf(QStringLiteral("Cutting")), -1);
    EXPECT_EQ(m_prompter.messages(), QStringList());
}

TEST_F(AnalysisView, PrintingReadsTheMonthAndYearToDateOfTheDayItPrints)
{
    auto v = openView();
    tick(list(*v, 0), 1); // 02 Tom Becker
    QTest::mouseClick(v->findChild<QPushButton *>(QStringLiteral("btnApply")), Qt::LeftButton);
    // Column 3 holds the press run's MTD quantity as displayed; it must be non-empty for the
    // checks below to mean anything.
    const QString august = v->gridModel()->index(1, 3).data().toString(); // the press run's MTD quantity
    ASSERT_FALSE(august.isEmpty());
    const QString pressRun = QStringLiteral("Tom Becker 02002");

    // Printed the same day: the figures shown.
    QString line = test::lineWith(printPdf(*v).join(QLatin1Char('\f')), QStringLiteral("02002"));
    // The report prints the quantity in English number format with no decimals, between spaces.
    EXPECT_TRUE(line.contains(QStringLiteral(" ") + QLocale(QLocale::English).toString(v->gridModel()->value(1, QStringLiteral("MTDSTD")).toDouble(), 'f', 0) + QStringLiteral(" ")))
        << line.toStdString();

    // A week later, without another Apply: September has no production yet,
    // so the month to date is empty, and the year to date is still the year's.
    m_clock.set(QDateTime(QDate(2007, 9, 3), QTime(9, 0)));
    const QStringList pages = printPdf(*v);
    EXPECT_EQ(m_prompter.messages(), QStringList());
    line = test::lineWith(pages.join(QLatin1Char('\f')), QStringLiteral("02002"));
    const auto year = db().first(QStringLiteral("SELECT SUM(STD) AS Q FROM EMPLSTDDETL WHERE EMPLID = '02' AND DEPTID = '02' "
                                                "AND OPN = '002' AND DATE >= '2007-01-01' AND DATE <= '2007-09-03 09:00:00'"));
    ASSERT_TRUE(year);
    const QString ytd = QLocale(QLocale::English).toString(year->number(QStringLiteral("Q")), 'f', 0);
    // The two month figures read 0000:00 and 0; the year figure is the sum from 1 Jan to the new
    // now.
    EXPECT_TRUE(line.contains(QStringLiteral(" 0000:00 ") + QStringLiteral("0 0000:00 ") + ytd)) << line.toStdString();
    // Printing re-read the grid for the new day, so its month quantity is now null.
    EXPECT_TRUE(v->gridModel()->value(1, QStringLiteral("MTDSTD")).isNull());
}

} // namespace
