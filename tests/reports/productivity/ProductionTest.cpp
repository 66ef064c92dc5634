// The departmental production: the figures of the store on small shops that
// show each rule, and the view driven as a user drives it on the sample shop.
#include "ProductivityFixture.h"
#include "WidgetDriver.h"

#include "platform/text/HoursMinutes.h"

#include "shop/productivity/ProductionStore.h"
#include "shop/productivity/ProductivitySql.h"
#include "reports/productivity/DepartmentProductionView.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace dk;
using namespace dk::productivity;

namespace {

// Small shop: departments 01 and 02 have 8 and 16 available hours a day and 05 has none. Meetings
// has percent 0 and the other operations have 50 or 100. Employees 01 and 02 each work 8 hours a
// day.
class ProductionFigures : public test::ProductivityTest {
protected:
    void SetUp() override
    {
        setUpShop(false);
        addDept(QStringLiteral("01"), QStringLiteral("Prepress"), 8);
        addDept(QStringLiteral("02"), QStringLiteral("Press"), 16);
        addDept(QStringLiteral("05"), QStringLiteral("Idle"), 0);
        addOperation(QStringLiteral("01"), QStringLiteral("001"), QStringLiteral("Design"), 100);
        addOperation(QStringLiteral("01"), QStringLiteral("002"), QStringLiteral("Meetings"), 0);
        addOperation(QStringLiteral("02"), QStringLiteral("001"), QStringLiteral("Press run"), 50);
        addOperation(QStringLiteral("05"), QStringLiteral("001"), QStringLiteral("Standing by"), 100);
        addEmployee(QStringLiteral("01"), QStringLiteral("Ann"), 8);
        addEmployee(QStringLiteral("02"), QStringLiteral("Bo"), 8);
        addJob(QStringLiteral("00000001"), QStringLiteral("Acme"));
    }

    // Calls the store directly on the fixture database. A department or operation of "*" picks all
    // of them.
    QList<ProductionRow> compute(const QString &dept, const QString &opn, const shop::DateRange &range)
    {
        return ProductionStore::compute(db(), {dept, opn, range});
    }

    const QDate d1{2007, 8, 20};
    const QDate d2{2007, 8, 24};
    const QString job = QStringLiteral("00000001");
};

// Flattens each row to "deptId|dept|emplId|total|charge|variance|days", so every expectation is
// one string per row. A key row has an empty employee id and reports days; an employee row reports
// days as 0.
QStringList shown(const QList<ProductionRow> &rows)
{
    QStringList out;
    for (const ProductionRow &r : rows)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                   .arg(r.deptId, r.dept, r.emplId, text::durationText(r.totalHours(), 4), text::durationText(r.chargeHours, 4), twoDecimals(r.variance))
                   .arg(r.days);
    return out;
}

TEST_F(ProductionFigures, SumsWholeMinutesPerKeyAndEmployee)
{
    // Six bookings of ten minutes make exactly one hour.
    for (int i = 0; i < 6; ++i)
        book(d1, QStringLiteral("01"), QStringLiteral("08:%1").arg(i * 10, 2, 10, QLatin1Char('0')),
             QStringLiteral("08:%1").arg(i * 10 + 10, 2, 10, QLatin1Char('0')).replace(QLatin1String("08:60"), QLatin1String("09:00")), job,
             QStringLiteral("01001"));
    book(d2, QStringLiteral("01"), QStringLiteral("09:00"), QStringLiteral("10:30"), job, QStringLiteral("01002")); // not chargeable
    book(d2, QStringLiteral("02"), QStringLiteral("08:00"), QStringLiteral("12:00"), job, QStringLiteral("02001"));
    // An employee missing from EMPLOYEES counts in the key row only.
    book(d2, QStringLiteral("77"), QStringLiteral("13:00"), QStringLiteral("14:00"), job, QStringLiteral("02001"));
    // A code with no operation counts nowhere (a break code here).
    book(d2, QStringLiteral("02"), QStringLiteral("12:00"), QStringLiteral("12:30"), job, QStringLiteral("88887"));

    // The week runs Sunday to Saturday, 7 days. Key rows get hours per day times days as charge: 8
    // times 7 is 56 and 16 times 7 is 112. Variance is total over charge as a percent, so 2:30 of
    // 56 and 5:00 of 112 both give 4.46. Prepress's employee row charges the 1:00 of Design out of
    // 2:30 in total, giving 40.00. Employee 77's hour counts in Press's 5:00 but gets no row of
    // its own.
    const shop::DateRange week{QDate(2007, 8, 19), QDate(2007, 8, 25)};
    EXPECT_EQ(shown(compute(QStringLiteral("*"), QStringLiteral("*"), week)),
              (QStringList{"01|Prepress||0002:30|0056:00|4.46|7", "01|Prepress|01|0002:30|0001:00|40.00|0",
                           "02|Press||0005:00|0112:00|4.46|7", "02|Press|02|0004:00|0004:00|100.00|0"}));
    // One department with all its operations; one operation of it.
    EXPECT_EQ(shown(compute(QStringLiteral("01"), QStringLiteral("*"), week)),
              (QStringList{"01|Prepress||0002:30|0056:00|4.46|7", "01|Prepress|01|0002:30|0001:00|40.00|0"}));
    // With one operation picked, the key becomes department plus operation, "01001", and the name
    // becomes "Prepress-Design". Only the Design hour counts, and 1:00 of 56 gives 1.79.
    EXPECT_EQ(shown(compute(QStringLiteral("01"), QStringLiteral("001"), week)),
              (QStringList{"01001|Prepress-Design||0001:00|0056:00|1.79|7", "01001|Prepress-Design|01|0001:00|0001:00|100.00|0"}));
    // The day range includes both ends and nothing outside.
    EXPECT_EQ(shown(compute(QStringLiteral("*"), QStringLiteral("*"), {d2, d2})),
              (QStringList{"01|Prepress||0001:30|0008:00|18.75|1", "01|Prepress|01|0001:30|0000:00|.00|0",
                           "02|Press||0005:00|0016:00|31.25|1", "02|Press|02|0004:00|0004:00|100.00|0"}));
    // In the single-day check above, one day gives 8 and 16 available hours: 1:30 of 8 is 18.75
    // and 5:00 of 16 is 31.25. The employee had only Meetings that day, so 0:00 is charged and the
    // variance is ".00". Prepress has no operation 003, so that case gives no rows.
    EXPECT_TRUE(compute(QStringLiteral("01"), QStringLiteral("003"), week).isEmpty());
}

TEST_F(ProductionFigures, NoAvailableHoursGiveZeroNotInfinity)
{
    // Employee 01 books an hour on Idle's operation, and Idle has 0 hours a day.
    book(d1, QStringLiteral("01"), QStringLiteral("08:00"), QStringLiteral("09:00"), job, QStringLiteral("05001"));
    const auto rows = compute(QStringLiteral("05"), QStringLiteral("*"), {d1, d1});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].chargeHours, 0);
    EXPECT_EQ(rows[0].variance, 0);
    EXPECT_EQ(twoDecimals(rows[0].variance), QStringLiteral(".00"));
    // ratio with a zero divisor gives 0. twoDecimals rounds to two places and drops the zero
    // before the point when the value is below 1.
    EXPECT_EQ(ratio(1, 0), 0);
    EXPECT_EQ(twoDecimals(85.333), QStringLiteral("85.33"));
    EXPECT_EQ(twoDecimals(0.5), QStringLiteral(".50"));
}

TEST_F(ProductionFigures, AllDatesCountTheDaysTheBookingsSpan)
{
    book(QDate(2007, 8, 1), QStringLiteral("01"), QStringLiteral("08:00"), QStringLiteral("09:00"), job, QStringLiteral("01001"));
    book(QDate(2007, 8, 10), QStringLiteral("02"), QStringLiteral("08:00"), QStringLiteral("09:00"), job, QStringLiteral("02001"));
    // For the whole date range, the days run from the first booking to the last, both included:
    // Aug 1 to Aug 10 is 10 days. Prepress's 8 hours a day therefore give 80.
    const auto rows = compute(QStringLiteral("*"), QStringLiteral("*"), shop::DateRange::all());
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].days, 10);
    EXPECT_EQ(rows[0].chargeHours, 80);
    EXPECT_EQ(shop::dateRangeText(bookedSpan(db(), shop::DateRange::all(), QDate(2030, 1, 1))), QStringLiteral("08/01/2007 to 08/10/2007"));
}

TEST_F(ProductionFigures, TypedDepartmentTextIsALiteralValue)
{
    book(d1, QStringLiteral("01"), QStringLiteral("08:00"), QStringLiteral("09:00"), job, QStringLiteral("01001"));
    // Each text would match department 01 if it were used as a LIKE pattern or pasted into the
    // SQL. Finding nothing shows the department is compared as a literal value.
    for (const char *typed : {"0%", "_1", "01' OR '1'='1", "%"})
        EXPECT_TRUE(compute(QString::fromLatin1(typed), QStringLiteral("*"), {d1, d1}).isEmpty()) << typed;
    // The exact id still finds the key row and the employee row.
    EXPECT_EQ(compute(QStringLiteral("01"), QStringLiteral("*"), {d1, d1}).size(), 2);
}

class ProductionView : public test::ProductivityTest {
protected:
    std::unique_ptr<DepartmentProductionView> openView()
    {
        auto v = std::make_unique<DepartmentProductionView>();
        v->resize(1000, 600);
        // The view is shown and made the active window before it is returned, because the tests
        // drive it by typing and clicking.
        v->show();
        QApplication::setActiveWindow(v.get());
        return v;
    }
    static QComboBox *box(DepartmentProductionView &v, const char *name) { return v.findChild<QComboBox *>(QLatin1String(name)); }
    // The label is dereferenced without a check, so a wrong object name crashes the test instead
    // of failing it.
    static QString label(DepartmentProductionView &v, const char *name) { return v.findChild<QLabel *>(QLatin1String(name))->text(); }
    static QStringList items(QComboBox *b)
    {
        QStringList out;
        for (int i = 0; i < b->count(); ++i)
            out << b->itemText(i);
        return out;
    }
    // Lists each grid row as "DEPTID/EMPLID". Key rows have no employee id, so they read like
    // "01/".
    static QStringList keys(DepartmentProductionView &v)
    {
        QStringList out;
        for (int r = 0; r < v.gridModel()->rowCount(); ++r)
            out << v.gridModel()->value(r, QStringLiteral("DEPTID")).toString() + QLatin1Char('/')
                       + v.gridModel()->value(r, QStringLiteral("EMPLID")).toString();
        return out;
    }
};

TEST_F(ProductionView, OpensOnTodayForAllDepartmentsAndFollowsThePicks)
{
    auto v = openView();
    EXPECT_EQ(m_prompter.messages(), QStringList());
    EXPECT_EQ(items(box(*v, "cboDept")), (QStringList{"*", "01", "02", "03", "04"}));
    // The operation list stays disabled while all departments are picked.
    EXPECT_FALSE(box(*v, "cboOpn")->isEnabled());
    EXPECT_EQ(box(*v, "cmbDates")->currentText(), QStringLiteral("Today"));
    EXPECT_EQ(label(*v, "lblDates"), QStringLiteral("08/27/2007"));
    EXPECT_FALSE(v->resultDbPath().isEmpty());
    // Today in the sample shop: a key row per department that worked, each
    // followed by its employees, as the store figures them.
    const QList<ProductionRow> today = ProductionStore::compute(db(), {QStringLiteral("*"), QStringLiteral("*"), {QDate(2007, 8, 27), QDate(2007, 8, 27)}});
    // The grid must match the store row for row for the same day. Columns 4 to 6 hold total,
    // charge and variance, formatted the same way as in shown().
    ASSERT_EQ(v->gridModel()->rowCount(), today.size());
    ASSERT_GE(today.size(), 4);
    EXPECT_EQ(keys(*v).mid(0, 2), (QStringList{"01/", "01/01"}));
    for (int r = 0; r < today.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(keys(*v)[r], today[r].deptId + QLatin1Char('/') + today[r].emplId);
        EXPECT_EQ(v->gridModel()->index(r, 4).data().toString(), text::durationText(today[r].totalHours(), 4));
        EXPECT_EQ(v->gridModel()->index(r, 5).data().toString(), text::durationText(today[r].chargeHours, 4));
        EXPECT_EQ(v->gridModel()->index(r, 6).data().toString(), twoDecimals(today[r].variance));
    }
    // Press had 16 hours available today.
    const int press = int(keys(*v).indexOf(QStringLiteral("02/")));
    ASSERT_GE(press, 0);
    EXPECT_EQ(v->gridModel()->index(press, 5).data().toString(), QStringLiteral("0016:00"));

    // Typing a department moves the choices without re-reading the grid.
    test::WidgetDriver::typeInto(box(*v, "cboDept"), QStringLiteral("02"));
    EXPECT_EQ(box(*v, "cboDept")->currentText(), QStringLiteral("02"));
    EXPECT_EQ(label(*v, "lblDept"), QStringLiteral("Press"));
    EXPECT_EQ(items(box(*v, "cboOpn")), (QStringList{"*", "001", "002", "003"}));
    EXPECT_TRUE(box(*v, "cboOpn")->isEnabled());
    // Typing changes the department label and the operation list, but the grid keeps its rows
    // until btnApply is clicked.
    EXPECT_EQ(keys(*v).size(), today.size());
    QTest::mouseClick(v->findChild<QPushButton *>(QStringLiteral("btnApply")), Qt::LeftButton);
    EXPECT_EQ(keys(*v), (QStringList{"02/", "02/02"}));

    // One operation, this month.
    box(*v, "cboOpn")->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, so the test emits it as a user pick would. Index 2
    // is operation "002".
    emit box(*v, "cboOpn")->activated(2);
    EXPECT_EQ(label(*v, "lblOpn"), QStringLiteral("Press run"));
    box(*v, "cmbDates")->setCurrentIndex(int(shop::DatePreset::ThisMonth));
    EXPECT_EQ(label(*v, "lblDates"), QStringLiteral("08/01/2007 - 08/27/2007"));
    ASSERT_GE(keys(*v).size(), 2);
    EXPECT_EQ(v->gridModel()->value(0, QStringLiteral("DEPT")).toString(), QStringLiteral("Press-Press run"));
    // Changing the date preset alone reloads the grid, so the one-operation key 02002 appears
    // without clicking Apply.
    EXPECT_EQ(v->gridModel()->value(0, QStringLiteral("DEPTID")).toString(), QStringLiteral("02002"));

    // The report reads the same work table, with the two formulas.
    const QStringList pages = printPdf(*v);
    EXPECT_EQ(m_prompter.messages(), QStringList());
    ASSERT_FALSE(pages.isEmpty());
    // Formula 0 joins the dates with "-", and formula 1 holds the picked department and operation.
    EXPECT_EQ(v->reportControl().formula(0), QStringLiteral("DateRange= 'Date Range: 08/01/2007-08/27/2007'"));
    EXPECT_EQ(v->reportControl().formula(1), QStringLiteral("Criteria= 'Press-Press run'"));
    // The page prints the criteria value without the word "Criteria".
    EXPECT_EQ(test::lineWith(pages[0], QStringLiteral("Criteria")), QString());
    EXPECT_EQ(test::lineWith(pages[0], QStringLiteral("Press-Press run")), QStringLiteral("Press-Press run"));
    // The employee line starts with the employee id.
    EXPECT_EQ(test::lineWith(pages[0], QStringLiteral("Tom Becker")).section(QLatin1Char(' '), 0, 2), QStringLiteral("02 Tom Becker"));

    // A department typed but not yet read in leaves the report as shown.
    test::WidgetDriver::typeInto(box(*v, "cboDept"), QStringLiteral("*"));
    printPdf(*v);
    // The report keeps the criteria of the grid as shown, not the department just typed.
    EXPECT_EQ(v->reportControl().formula(1), QStringLiteral("Criteria= 'Press-Press run'"));
}

TEST_F(ProductionView, ANameWithAnApostrophePrintsItOnceInTheCriteriaLine)
{
    // The name is passed as a bound value, so the apostrophe is stored as it is.
    db().exec(QStringLiteral("UPDATE DEPTS SET DEPT = ? WHERE DEPTID = '02'"), {QStringLiteral("O'Neil Press")});
    auto v = openView();
    test::WidgetDriver::typeInto(box(*v, "cboDept"), QStringLiteral("02"));
    EXPECT_EQ(label(*v, "lblDept"), QStringLiteral("O'Neil Press"));
    QTest::mouseClick(v->findChild<QPushButton *>(QStringLiteral("btnApply")), Qt::LeftButton);
    // The pages are joined with form feeds so lineWith searches all of them.
    const QString pages = printPdf(*v).join(QLatin1Char('\f'));
    EXPECT_EQ(m_prompter.messages(), QStringList());
    EXPECT_EQ(test::lineWith(pages, QStringLiteral("Operations")), QStringLiteral("O'Neil Press, All Operations"));
    // No doubled quote reaches the printed pages, though the formula text below doubles it inside
    // its single-quoted literal.
    EXPECT_FALSE(pages.contains(QStringLiteral("''"))) << pages.toStdString();
    // The formula as text writes the quote twice, and reads back once.
    EXPECT_EQ(v->reportControl().formula(1), QStringLiteral("Criteria= 'O''Neil Press, All Operations'"));
}

} // namespace
