// The employee production hours on the sample shop: the grid with its
// running total, the header, the presets and type-ahead, and the report
// for one employee or for all of them.
#include "ProductivityFixture.h"
#include "WidgetDriver.h"

#include "reports/productivity/EmployeeProductionView.h"
#include "viewkit/PrintScope.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QPrinter>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace dk;
using namespace dk::productivity;

namespace {

// Turns minutes into hours:minutes with the hours padded to three digits and the minutes to two:
// 60 gives 001:00, 75 gives 001:15 and 600 gives 010:00.
QString hoursText(qint64 m)
{
    return QStringLiteral("%1:%2").arg(m / 60, 3, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

// Fixture for the employee production view on the sample shop data.
class EmplProd : public test::ProductivityTest {
protected:
    std::unique_ptr<EmployeeProductionView> openView()
    {
        auto v = std::make_unique<EmployeeProductionView>();
        v->resize(800, 600);
        v->show();
        QApplication::setActiveWindow(v.get());
        return v;
    }
    // Looks controls up by object name; a missing name would dereference null in label().
    static QComboBox *box(EmployeeProductionView &v, const char *name) { return v.findChild<QComboBox *>(QLatin1String(name)); }
    static QString label(EmployeeProductionView &v, const char *name) { return v.findChild<QLabel *>(QLatin1String(name))->text(); }
    // Reads the grid's displayed text for column c, top to bottom.
    static QStringList column(EmployeeProductionView &v, int c)
    {
        QStringList out;
        for (int r = 0; r < v.gridModel()->rowCount(); ++r)
            out << v.gridModel()->index(r, c).data().toString();
        return out;
    }
    void typeInto(QComboBox *b, const QString &keys) { test::WidgetDriver::typeInto(b, keys); }
};

TEST_F(EmplProd, RunningTotalOfTheLowestEmployeeOverAllDates)
{
    // Six bookings of ten minutes on one day read one hour.
    for (int i = 0; i < 6; ++i)
        book(QDate(2007, 7, 2), QStringLiteral("01"), QStringLiteral("0%1:00").arg(i + 1), QStringLiteral("0%1:10").arg(i + 1),
             QStringLiteral("00001001"), QStringLiteral("01001"));
    // The view opens on the lowest employee id with the All preset, which disables the date edits.
    auto v = openView();
    EXPECT_EQ(m_prompter.messages(), QStringList());
    EXPECT_EQ(box(*v, "cboEmplID")->currentText(), QStringLiteral("01"));
    EXPECT_EQ(label(*v, "lblName"), QStringLiteral("Maria Alvarez"));
    EXPECT_EQ(label(*v, "lblPhone"), QStringLiteral("(217) 555-0100"));
    EXPECT_EQ(box(*v, "cmbDates")->currentText(), QStringLiteral("<All>"));
    EXPECT_FALSE(v->findChild<QDateEdit *>(QStringLiteral("txtDate0"))->isEnabled());
    EXPECT_TRUE(v->dateRange().isAll());

    // The grid against EMPL_SUMMARY, day by day, with the running total.
    const db::Rows days = db().query(QStringLiteral("SELECT DATE, SUM(MINUTES) AS M FROM EMPL_SUMMARY WHERE EMPLNO = '01' "
                                                    "GROUP BY DATE HAVING SUM(MINUTES) > 0 ORDER BY DATE"));
    // The grid has one row per date whose minutes sum above zero; days that add to zero show no
    // row.
    ASSERT_EQ(v->gridModel()->rowCount(), days.size());
    qint64 running = 0;
    QStringList hours, totals;
    // Rebuilds the expected columns: each day's minutes and the running sum so far. Days of 60 and
    // 30 minutes give totals 001:00 then 001:30.
    for (const db::Row &d : days) {
        running += d.integer(QStringLiteral("M"));
        hours << hoursText(d.integer(QStringLiteral("M")));
        totals << hoursText(running);
    }
    EXPECT_EQ(column(*v, 1), hours);
    EXPECT_EQ(column(*v, 2), totals);
    // Six 10-minute bookings on 2 Jul add to 60 minutes, the first row.
    EXPECT_EQ(column(*v, 1).first(), QStringLiteral("001:00"));
    // Dates display as dd-MMM-yy.
    EXPECT_EQ(column(*v, 0).first(), QStringLiteral("02-Jul-07"));
    // Asked again in any order, a row reads the same; the shell's refresh
    // starts the total again from the first row.
    const QStringList before = totals;
    QStringList backwards;
    // Rows are read from last to first; the totals must not depend on the order they are asked
    // for.
    for (int r = v->gridModel()->rowCount() - 1; r >= 0; --r)
        backwards.prepend(v->gridModel()->index(r, 2).data().toString());
    EXPECT_EQ(backwards, before);
    // Scrolled to the bottom first, so the refresh must restart the total from the top rather than
    // from the last row read.
    v->grid()->scrollToBottom();
    v->refreshOpenView();
    EXPECT_EQ(column(*v, 2), before);
}

TEST_F(EmplProd, TypeAheadPresetsAndAnUnknownEmployee)
{
    auto v = openView();
    // Typing selects the matching id, and the header and grid follow it.
    typeInto(box(*v, "cboEmplID"), QStringLiteral("02"));
    EXPECT_EQ(box(*v, "cboEmplID")->currentText(), QStringLiteral("02"));
    EXPECT_EQ(label(*v, "lblName"), QStringLiteral("Tom Becker"));
    const int all = v->gridModel()->rowCount();
    EXPECT_GT(all, 3);
    // Last week of Monday 08/27/2007: Sunday 08/19 to Saturday 08/25.
    box(*v, "cmbDates")->setCurrentIndex(int(shop::DatePreset::LastWeek));
    EXPECT_EQ(v->dateRange(), (shop::DateRange{QDate(2007, 8, 19), QDate(2007, 8, 25)}));
    for (const QString &d : column(*v, 0))
        EXPECT_TRUE(d >= QStringLiteral("19-Aug-07") && d <= QStringLiteral("25-Aug-07")) << d.toStdString();
    EXPECT_LT(v->gridModel()->rowCount(), all);
    // A key that continues no entry is dropped; an id typed that is not an
    // employee shows an empty header and grid.
    typeInto(box(*v, "cboEmplID"), QStringLiteral("9"));
    EXPECT_EQ(box(*v, "cboEmplID")->currentText(), QStringLiteral("02"));
    // setEditText bypasses the type-ahead, so an id with no employee can be entered.
    box(*v, "cboEmplID")->setEditText(QStringLiteral("99"));
    v->refreshView();
    EXPECT_EQ(label(*v, "lblName"), QString());
    EXPECT_EQ(v->gridModel()->rowCount(), 0);
    EXPECT_EQ(m_prompter.messages(), QStringList());
}

TEST_F(EmplProd, ReportForOneEmployeeOrAllAndCancelPrintsNothing)
{
    // The asker returns these in turn: the first report is cancelled, the second prints the
    // selected employee, the third prints all.
    QList<int> answers{viewkit::ScopeCancelled, viewkit::ScopeSelected, viewkit::ScopeAll};
    QStringList asked;
    // Records the caption and the selected id of each call so the number and order of questions
    // can be checked at the end.
    viewkit::installPrintScopeAsker([&](const QString &caption, const QString &, const QString &, const QString &selected, const QString &) {
        asked << caption + QLatin1Char('/') + selected;
        return answers.takeFirst();
    });
    auto v = openView();
    typeInto(box(*v, "cboEmplID"), QStringLiteral("02"));
    box(*v, "cmbDates")->setCurrentIndex(int(shop::DatePreset::ThisMonth));

    // Gives the cancelled run a file to write, so its absence proves nothing printed.
    v->reportControl().printer()->setOutputFileName(path(QStringLiteral("cancelled.pdf")));
    // choosePrinter then runReport uses the first answer, Cancelled.
    v->choosePrinter();
    v->runReport();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("cancelled.pdf"))));
    EXPECT_TRUE(v->resultDbPath().isEmpty()); // nothing prepared

    // Second answer, Selected: the formula limits the report to employee 02 and this month, 1 Aug
    // to today (27 Aug).
    const QStringList one = printPdf(*v);
    ASSERT_EQ(one.size(), 1);
    report::ReportControl &r = v->reportControl();
    EXPECT_EQ(r.reportFileName(), dataDir() + QStringLiteral("EmplProd.rpt"));
    EXPECT_EQ(r.selectionFormula(), QStringLiteral("{EmplProd.EMPLNO} = '02' And {EmplProd.DATE} in Date (2007, 08, 01) to Date (2007, 08, 27)"));
    EXPECT_EQ(r.formula(0), QStringLiteral("DateRange= 'Date Range: 08/01/2007-08/27/2007'"));
    EXPECT_EQ(r.sortField(0), QStringLiteral("+{EmplProd.DATE}"));
    EXPECT_EQ(r.windowTitle(), QStringLiteral("Employee Production Hours Report"));
    EXPECT_EQ(test::lineWith(one[0], QStringLiteral("Date Range")), QStringLiteral("Date Range: 08/01/2007-08/27/2007"));
    EXPECT_EQ(test::lineWith(one[0], QStringLiteral("Employee 02")), QStringLiteral("Employee 02 Tom Becker"));
    EXPECT_EQ(one[0].indexOf(QStringLiteral("Maria Alvarez")), -1);
    // The shared database keeps no stored query of the view.
    EXPECT_FALSE(db().queryNames().contains(QStringLiteral("EmplProd"), Qt::CaseInsensitive));

    box(*v, "cmbDates")->setCurrentIndex(int(shop::DatePreset::All));
    // Third answer, All, with the All preset: no selection formula and no date-range formula, so
    // other employees appear.
    const QStringList all = printPdf(*v);
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(r.selectionFormula(), QString());
    EXPECT_EQ(r.formula(0), QString());
    EXPECT_EQ(test::lineWith(all[0], QStringLiteral("Date Range")), QStringLiteral("Date Range: All Dates"));
    EXPECT_NE(all.join(QString()).indexOf(QStringLiteral("Maria Alvarez")), -1);
    // The scope was asked for each of the three prints, always with 02 as the selection.
    EXPECT_EQ(asked, (QStringList{"Select Employees/02", "Select Employees/02", "Select Employees/02"}));
    EXPECT_EQ(m_prompter.messages(), QStringList());
}

} // namespace
