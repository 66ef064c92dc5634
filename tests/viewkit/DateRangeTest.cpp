// The ten date-range presets: their date arithmetic on a fixed day, the date
// boxes as the preset list leaves them, and the texts and conditions views
// build from a range ("<All>" covers every date there is).
#include "TestServices.h"
#include "platform/db/Database.h"

#include "platform/report/SelectionFormula.h"
#include "viewkit/DateBoxes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QtTest>
#include <tuple>

using namespace dk;
using namespace dk::viewkit;

namespace {

// Short form that keeps the date tables below readable.
QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// The preset list and the two date boxes on a window, set up as a view sets them up.
struct DateBoxes {
    // The window is declared first, so it exists before the three controls are created as its
    // children. It deletes them when the struct goes away.
    QWidget window;
    QComboBox *list = new QComboBox(&window);
    QDateEdit *from = new QDateEdit(&window);
    QDateEdit *to = new QDateEdit(&window);

    DateBoxes()
    {
        setupDateBox(from);
        setupDateBox(to);
        // The tests pick a preset with setCurrentIndex(int(preset)), which relies on the list
        // order matching DatePreset. The names check below pins that order.
        fillDatePresets(list);
    }
    // Returns the controls as a tuple, so a test can bind them by name.
    std::tuple<QComboBox *, QDateEdit *, QDateEdit *> controls() const { return {list, from, to}; }
};

class DateRangeTest : public test::ServicesTest {
protected:
    // Only the date matters to the presets. The time of day is fixed at 10:30.
    void setToday(const QDate &day) { m_clock.set(QDateTime(day, QTime(10, 30))); }
};

TEST_F(DateRangeTest, PresetsCountFromTodayWithWeeksFromSunday)
{
    DateBoxes boxes;
    auto [list, from, to] = boxes.controls();
    const DateRangeControls c{list, from, to};

    // Weeks run Sunday to Saturday. On Sunday 15 March 2026, This Week is that one day. Last Week
    // is 8 to 14 March, both from that Sunday and from Wednesday the 18th. Last Month from January
    // wraps to December of the year before. From 31 March 2023 it ends on 28 February, and in 2024
    // on the 29th. The Custom case follows "<All>", so the boxes still read "<All>".
    const struct {
        QDate today;
        shop::DatePreset preset;
        const char *first, *last;
    } cases[] = {
        {d(2026, 3, 15), shop::DatePreset::ThisWeek, "03/15/2026", "03/15/2026"}, // a Sunday
        {d(2026, 3, 15), shop::DatePreset::LastWeek, "03/08/2026", "03/14/2026"},
        {d(2026, 3, 21), shop::DatePreset::ThisWeek, "03/15/2026", "03/21/2026"}, // a Saturday
        {d(2026, 3, 18), shop::DatePreset::LastWeek, "03/08/2026", "03/14/2026"},
        {d(2026, 1, 20), shop::DatePreset::LastMonth, "12/01/2025", "12/31/2025"},
        {d(2024, 3, 10), shop::DatePreset::LastMonth, "02/01/2024", "02/29/2024"}, // leap year
        {d(2023, 3, 31), shop::DatePreset::LastMonth, "02/01/2023", "02/28/2023"},
        {d(2026, 7, 4), shop::DatePreset::LastYear, "01/01/2025", "12/31/2025"},
        {d(2026, 7, 4), shop::DatePreset::ThisYear, "01/01/2026", "07/04/2026"},
        {d(2026, 7, 4), shop::DatePreset::ThisMonth, "07/01/2026", "07/04/2026"},
        {d(2026, 3, 1), shop::DatePreset::Yesterday, "02/28/2026", "02/28/2026"},
        {d(2026, 3, 1), shop::DatePreset::Today, "03/01/2026", "03/01/2026"},
        {d(2026, 3, 1), shop::DatePreset::All, "<All>", "<All>"},
        {d(2026, 3, 1), shop::DatePreset::Custom, "<All>", "<All>"}, // keeps what the boxes hold
    };
    // Nothing is connected to the list here, so each case calls setDateRange itself after setting
    // the day and the index.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.today.toString(Qt::ISODate).toStdString() + " " + shop::datePresetNames().at(int(k.preset)).toStdString());
        setToday(k.today);
        list->setCurrentIndex(int(k.preset));
        setDateRange(c);
        EXPECT_EQ(from->text(), QString::fromUtf8(k.first));
        EXPECT_EQ(to->text(), QString::fromUtf8(k.last));
    }
    // presetRange gives a whole range for "<All>" and nothing for Custom. Index 10, one past the
    // last preset, also gives nothing.
    EXPECT_TRUE(shop::presetRange(int(shop::DatePreset::All), d(2026, 3, 1))->isAll());
    EXPECT_FALSE(shop::presetRange(int(shop::DatePreset::Custom), d(2026, 3, 1)).has_value());
    EXPECT_FALSE(shop::presetRange(10, d(2026, 3, 1)).has_value());
    EXPECT_EQ(shop::datePresetNames(), (QStringList{"<All>", "Today", "Yesterday", "This Week", "Last Week", "This Month",
                                              "Last Month", "This Year", "Last Year", "Custom"}));
}

TEST_F(DateRangeTest, GreyedBoxesShowThePresetAndOpenForCustom)
{
    // 10 March 2024 falls in a leap year, so Last Month ends on 29 February.
    setToday(d(2024, 3, 10));
    DateBoxes boxes;
    auto [list, from, to] = boxes.controls();
    DateRangeControls c{list, from, to};
    // Connecting the list's index change to setDateRange reproduces how a view applies a pick.
    QObject::connect(list, &QComboBox::currentIndexChanged, [&] { setDateRange(c); });
    boxes.window.show();

    list->setCurrentIndex(int(shop::DatePreset::All));
    EXPECT_EQ(from->text(), QStringLiteral("<All>"));
    EXPECT_EQ(to->text(), QStringLiteral("<All>"));
    EXPECT_FALSE(from->isEnabled());
    // Greyed boxes get a (192,192,192) background. Open boxes go back to white, as checked after
    // Custom.
    EXPECT_EQ(to->palette().color(QPalette::Base), QColor(192, 192, 192));
    EXPECT_TRUE(dateRangeOf(from, to).isAll());

    // "Custom" right after "<All>" keeps every date and opens the boxes.
    list->setCurrentIndex(int(shop::DatePreset::Custom));
    EXPECT_TRUE(from->isEnabled());
    EXPECT_TRUE(to->isEnabled());
    EXPECT_EQ(from->palette().color(QPalette::Base), QColor(255, 255, 255));
    EXPECT_TRUE(dateRangeOf(from, to).isAll());

    // The user picks "Last Month" with the keyboard.
    list->setFocus();
    // Starting from Last Year (index 8), Up twice passes This Year (7) and lands on Last Month
    // (6).
    list->setCurrentIndex(int(shop::DatePreset::LastYear));
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentText(), QStringLiteral("This Year"));
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentText(), QStringLiteral("Last Month"));
    EXPECT_EQ(from->text(), QStringLiteral("02/01/2024"));
    EXPECT_EQ(to->text(), QStringLiteral("02/29/2024"));
    EXPECT_FALSE(to->isEnabled());

    // "Custom" keeps those dates; typed dates count from then on.
    list->setCurrentIndex(int(shop::DatePreset::Custom));
    EXPECT_EQ(from->text(), QStringLiteral("02/01/2024"));
    to->setFocus();
    // With the day section selected, typing "15" replaces the 29, so the range becomes 1 to 15
    // February.
    to->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(to, QStringLiteral("15"));
    EXPECT_EQ(dateRangeOf(from, to), (shop::DateRange{d(2024, 2, 1), d(2024, 2, 15)}));
}

TEST_F(DateRangeTest, HiddenBoxesLeaveALabelStatingTheRange)
{
    // 18 March 2026 is a Wednesday, so This Week runs from Sunday the 15th.
    setToday(d(2026, 3, 18));
    DateBoxes boxes;
    auto [list, from, to] = boxes.controls();
    QWidget &w = boxes.window;
    auto *label = new QLabel(&w);
    auto *calendarButton = new QWidget(&w);
    // Hide mode swaps the boxes and the calendar button for the label while a preset is chosen.
    DateRangeControls c{list, from, to, label, {calendarButton}, DateBoxMode::Hide};
    w.show();

    const struct {
        shop::DatePreset preset;
        const char *label;
    } cases[] = {
        {shop::DatePreset::All, ""},
        {shop::DatePreset::Today, "03/18/2026"},
        {shop::DatePreset::Yesterday, "03/17/2026"},
        {shop::DatePreset::ThisWeek, "03/15/2026 - 03/18/2026"},
        {shop::DatePreset::LastYear, "01/01/2025 - 12/31/2025"},
    };
    // The label is empty for "<All>", shows one date for a one-day range, and otherwise shows
    // "first - last".
    for (const auto &k : cases) {
        list->setCurrentIndex(int(k.preset));
        setDateRange(c);
        EXPECT_EQ(label->text(), QString::fromUtf8(k.label));
        EXPECT_TRUE(label->isVisible());
        EXPECT_FALSE(from->isVisible());
        EXPECT_FALSE(calendarButton->isVisible());
    }
    // Custom brings the boxes back, holding the dates of the last preset applied, Last Year.
    list->setCurrentIndex(int(shop::DatePreset::Custom));
    setDateRange(c);
    EXPECT_FALSE(label->isVisible());
    EXPECT_TRUE(from->isVisible());
    EXPECT_TRUE(to->isVisible());
    EXPECT_TRUE(calendarButton->isVisible());
    EXPECT_EQ(dateRangeOf(from, to), (shop::DateRange{d(2025, 1, 1), d(2025, 12, 31)}));
}

TEST_F(DateRangeTest, AllCoversEveryBookingAndOtherRangesWholeDays)
{
    auto db = db::Database::create(path(QStringLiteral("bookings.mdb")));
    db->exec(QStringLiteral("CREATE TABLE BOOKING (ID INTEGER, DAY TEXT)"));
    // The bookings sit on both sides of each edge of 2025. 23:30 on 31 December 2024 is outside,
    // 23:59:59 on 31 December 2025 is inside, and midnight on 1 January 2026 is outside. Very
    // early and very late days test "<All>".
    const QList<QDateTime> days{
        QDateTime(d(1899, 12, 30), QTime(8, 0)), QDateTime(d(1979, 12, 31), QTime(23, 59)),
        QDateTime(d(2024, 12, 31), QTime(23, 30)), QDateTime(d(2025, 1, 1), QTime(0, 0)),
        QDateTime(d(2025, 12, 31), QTime(23, 59, 59)), QDateTime(d(2026, 1, 1), QTime(0, 0)),
        QDateTime(d(2033, 1, 1), QTime(9, 0)), QDateTime(d(9999, 12, 31), QTime(12, 0)),
    };
    for (int i = 0; i < days.size(); ++i)
        db->exec(QStringLiteral("INSERT INTO BOOKING (ID, DAY) VALUES (?, ?)"), {i, days[i]});
    // dateRangeSql returns the condition and appends its parameters to params. An empty condition
    // leaves out WHERE, so every row comes back.
    auto ids = [&](const shop::DateRange &r) {
        QVariantList params;
        const QString cond = shop::dateRangeSql(QStringLiteral("DAY"), r, &params);
        QList<int> out;
        for (const auto &row : db->query(QStringLiteral("SELECT ID FROM BOOKING ") + (cond.isEmpty() ? QString() : QStringLiteral("WHERE ") + cond)
                                             + QStringLiteral(" ORDER BY ID"),
                                         params))
            out << int(row.integer(QStringLiteral("ID")));
        return out;
    };
    EXPECT_EQ(ids(shop::DateRange::all()), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Whole days: the range takes both 2025 bookings, including 23:59:59 on the last day, and
    // neither neighbour.
    EXPECT_EQ(ids(shop::DateRange{d(2025, 1, 1), d(2025, 12, 31)}), (QList<int>{3, 4}));
    // With no last date, the range runs on to the latest booking. With no first date it covers
    // everything up to the end of 31 December 2024, so the 23:30 booking is included.
    EXPECT_EQ(ids(shop::DateRange{d(2025, 1, 1), {}}), (QList<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(ids(shop::DateRange{{}, d(2024, 12, 31)}), (QList<int>{0, 1, 2}));

    EXPECT_EQ(shop::dateRangeText(shop::DateRange::all()), QStringLiteral("All Dates"));
    EXPECT_EQ(shop::dateRangeText(shop::DateRange{d(2007, 8, 1), d(2007, 8, 31)}), QStringLiteral("08/01/2007 to 08/31/2007"));
    EXPECT_EQ(shop::dateRangeText(shop::DateRange{d(2007, 8, 1), {}}), QStringLiteral("From 08/01/2007"));
    EXPECT_EQ(shop::dateRangeText(shop::DateRange{{}, d(2007, 8, 31)}), QStringLiteral("Through 08/31/2007"));

    // Month and day are written with two digits. A range with one end uses >= or <= alone, and the
    // full range writes no formula at all.
    const struct {
        shop::DateRange range;
        const char *formula;
    } formulas[] = {
        {shop::DateRange::all(), ""},
        {shop::DateRange{d(2007, 8, 1), d(2007, 8, 31)}, "{EmplProd.DATE} in Date (2007, 08, 01) to Date (2007, 08, 31)"},
        {shop::DateRange{d(2007, 8, 1), {}}, "{EmplProd.DATE} >= Date (2007, 08, 01)"},
        {shop::DateRange{{}, d(2007, 8, 31)}, "{EmplProd.DATE} <= Date (2007, 08, 31)"},
    };
    for (const auto &f : formulas) {
        const QString text = shop::dateRangeFormula(QStringLiteral("EmplProd.DATE"), f.range);
        EXPECT_EQ(text, QString::fromUtf8(f.formula));
        // The report reads every one of them.
        EXPECT_NO_THROW(report::SelectionFormula::parse(text));
    }
}

} // namespace
