// The date-range row every report view uses: what a preset, Apply and a
// calendar pick announce, the refusal of a range that runs backwards, and
// date boxes that never cut a date.
#include "TestServices.h"
#include "viewkit/DateBoxes.h"
#include "TextFit.h"

#include "viewkit/DateRangeRow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace dk;
using namespace dk::viewkit;

namespace {

// Fixes the clock at 10:30 on 13 December 2026, so preset ranges computed from today give the same
// dates on every run.
class DateRangeRowTest : public test::ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        m_clock.set(QDateTime(QDate(2026, 12, 13), QTime(10, 30)));
    }
};

TEST_F(DateRangeRowTest, APresetIsAnnouncedAppliedRangesRunForwardsAndChooseIsSilent)
{
    // Disable mode greys the date boxes while a preset is chosen, rather than hiding them. That is
    // why the test can check isEnabled.
    DateRangeRow row(DateRangeRow::Presets | DateRangeRow::ApplyButton, DateBoxMode::Disable);
    row.show();
    QSignalSpy presets(&row, &DateRangeRow::presetChosen);
    QSignalSpy applied(&row, &DateRangeRow::applied);
    QSignalSpy changed(&row, &DateRangeRow::changed);

    row.choose(shop::DatePreset::All); // by code: nothing announced
    EXPECT_TRUE(row.range().isAll());
    EXPECT_EQ(presets.count(), 0);

    // The user picks "Last Month" with the keyboard.
    row.presets()->setFocus();
    // Down moves from index 0 ("<All>") to index 1 ("Today"), a one-day range on the fixed day. It
    // is the only preset the user announces.
    QTest::keyClick(row.presets(), Qt::Key_Down); // Today
    EXPECT_EQ(row.range(), (shop::DateRange{QDate(2026, 12, 13), QDate(2026, 12, 13)}));
    EXPECT_EQ(presets.count(), 1);
    EXPECT_FALSE(row.dateBox(0)->isEnabled());

    row.choose(shop::DatePreset::Custom);
    EXPECT_TRUE(row.dateBox(0)->isEnabled());
    const struct {
        QDate first, last;
        bool accepted;
    } cases[] = {
        {QDate(2026, 12, 1), QDate(2026, 12, 13), true},
        {QDate(2026, 12, 13), QDate(2026, 12, 13), true},
        {QDate(2026, 12, 14), QDate(2026, 12, 13), false},
    };
    // Equal first and last dates are accepted. Only a first date after the last is refused, with a
    // prompter message naming both dates and no applied signal.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first.toString(Qt::ISODate).toStdString());
        // Clearing the prompter and the spy each time makes the checks count only this case.
        m_prompter.clear();
        applied.clear();
        row.showRange({c.first, c.last});
        QTest::mouseClick(row.applyButton(), Qt::LeftButton);
        EXPECT_EQ(applied.count(), c.accepted ? 1 : 0);
        EXPECT_EQ(m_prompter.messages(),
                  c.accepted ? QStringList()
                             : QStringList{QStringLiteral("The first date (12/14/2026) is after the last date (12/13/2026).")});
    }
    // The expected total is 1 + 2 = 3. That matches the keyboard preset and the two accepted
    // ranges.
    EXPECT_EQ(changed.count(), presets.count() + 2);
}

TEST_F(DateRangeRowTest, TheBoxesHoldAWholeDateHoweverNarrowTheRow)
{
    // Both layouts are checked: presets with Apply, and the bare boxes.
    for (const auto parts : {DateRangeRow::Parts(DateRangeRow::Presets | DateRangeRow::ApplyButton), DateRangeRow::Parts()}) {
        QWidget window;
        auto *row = new DateRangeRow(parts, DateBoxMode::Disable, &window);
        row->showRange({QDate(2026, 12, 13), QDate(2026, 12, 31)});
        window.resize(120, 40); // far narrower than the row
        row->resize(window.size());
        window.show();
        QApplication::processEvents();
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(row->dateBox(i)->text(), i == 0 ? QStringLiteral("12/13/2026") : QStringLiteral("12/31/2026"));
            // Each box keeps at least its minimum width even though the row is squeezed.
            EXPECT_GE(row->dateBox(i)->width(), row->dateBox(i)->minimumWidth());
        }
        // The filter keeps only the line edits inside Qt's spin boxes. Joining them with newlines
        // prints every cut date when the check fails.
        EXPECT_EQ(test::cutTexts(row).filter(QStringLiteral("qt_spinbox_lineedit")).join(QLatin1Char('\n')).toStdString(), "");
        // Without presets the boxes read "from to".
        EXPECT_EQ(row->findChildren<QLabel *>().size() == 1, !row->presets());
    }
}

} // namespace
