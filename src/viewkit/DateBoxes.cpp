/*
 * Sets up date boxes and a preset list and keeps them in step. An open end is held as the box's
 * minimum date, which Qt shows as the special text "<All>" and which boxDate reads back as a null
 * QDate; so a null DateRange end and a box at its minimum stand for each other. setDateRange
 * writes the chosen preset's span into the boxes, then greys or hides them unless the last entry,
 * Custom, is chosen.
 */
#include "DateBoxes.h"

#include "platform/Services.h"
#include "platform/clock/Clock.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>

namespace dk::viewkit {

namespace {

// The value of a date box that stands for an open end.
const QDate kOpen(1752, 9, 14);

// White marks boxes that are open for typing; grey marks boxes held by a preset.
const QColor kCustomBack(255, 255, 255);
const QColor kPresetBack(192, 192, 192);

// A calendar dropped down from a box that holds an open end opens on today's
// month rather than on the open value.
class OpenBoxCalendar : public QObject {
public:
    OpenBoxCalendar(QDateEdit *box) : QObject(box), m_box(box) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The filter is installed on the calendar, so o is that calendar. It only turns the page
        // and sets no date.
        if (e->type() == QEvent::Show && m_box->date() == kOpen) {
            const QDate today = clock().today();
            static_cast<QCalendarWidget *>(o)->setCurrentPage(today.year(), today.month());
        }
        return false;
    }

private:
    QDateEdit *m_box;
};

void setBoxBack(QDateEdit *box, const QColor &colour)
{
    QPalette pal = box->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Base, colour);
    box->setPalette(pal);
}

QDate boxDate(const QDateEdit *box)
{
    // A null box, the open value and an invalid date all read as an open end.
    if (!box || box->date() == kOpen || !box->date().isValid())
        return {};
    return box->date();
}

} // namespace

void setupDateBox(QDateEdit *box)
{
    box->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    box->setCalendarPopup(true);
    box->setMinimumDate(kOpen);
    box->setSpecialValueText(QStringLiteral("<All>"));
    if (QCalendarWidget *cal = box->calendarWidget())
        cal->installEventFilter(new OpenBoxCalendar(box));
}

void fillDatePresets(QComboBox *presets)
{
    const QSignalBlocker block(presets);
    presets->clear();
    presets->addItems(shop::datePresetNames());
    presets->setCurrentIndex(-1);
}

void setDateRange(const DateRangeControls &c)
{
    if (!c.presets || !c.first || !c.last)
        return;
    const int entry = c.presets->currentIndex();
    if (const auto range = shop::presetRange(entry, clock().today()))
        showDateRange(c.first, c.last, *range);

    // Custom is the last entry, so with ten entries it is index 9; no selection (-1) is never
    // custom.
    const bool custom = entry >= 0 && c.presets->count() == entry + 1;
    if (c.mode == DateBoxMode::Disable) {
        for (QDateEdit *box : {c.first, c.last}) {
            box->setEnabled(custom);
            setBoxBack(box, custom ? kCustomBack : kPresetBack);
        }
        return;
    }
    // Hide mode: the boxes for "Custom", a label stating the range otherwise.
    for (QWidget *w : QList<QWidget *>{c.first, c.last} + c.companions)
        if (w)
            w->setVisible(custom);
    if (c.label) {
        const shop::DateRange r = dateRangeOf(c.first, c.last);
        const shop::DatePreset p = shop::DatePreset(entry);
        QString text;
        // The label is built from what the boxes hold now: one date for a single-day preset, first
        // and last date otherwise, and nothing for All.
        if (p == shop::DatePreset::All)
            text.clear();
        else if (p == shop::DatePreset::Today || p == shop::DatePreset::Yesterday)
            text = shop::dateText(r.first);
        else
            text = shop::dateText(r.first) + QStringLiteral(" - ") + shop::dateText(r.last);
        c.label->setText(text);
        c.label->setVisible(!custom);
    }
}

shop::DateRange dateRangeOf(const QDateEdit *first, const QDateEdit *last)
{
    return shop::DateRange{boxDate(first), boxDate(last)};
}

void showDateRange(QDateEdit *first, QDateEdit *last, const shop::DateRange &range)
{
    first->setDate(range.first.isNull() ? kOpen : range.first);
    last->setDate(range.last.isNull() ? kOpen : range.last);
}

} // namespace dk::viewkit
