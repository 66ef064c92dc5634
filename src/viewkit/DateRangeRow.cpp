/*
 * Builds one horizontal row from an optional preset box, two date boxes, a range label (Hide mode
 * only) and an optional Apply button. A preset change writes its dates through setDateRange on the
 * bundle that controls() builds. choose() does the same with m_choosing raised, so that no
 * presetChosen is emitted. Each of presetChosen, applied and datePicked is forwarded to changed,
 * and apply() checks the order of the dates before it emits applied.
 */
#include "DateRangeRow.h"
#include "DateBoxes.h"

#include "database/Messages.h"
#include "platform/Services.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace dk::viewkit {

DateRangeRow::DateRangeRow(Parts parts, DateBoxMode mode, QWidget *parent) : QWidget(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("DateRangeRow"));
    // Signal-to-signal connections: every emit of these three also emits changed, with no extra
    // code at each emit site.
    for (auto signal : {&DateRangeRow::presetChosen, &DateRangeRow::applied, &DateRangeRow::datePicked})
        connect(this, signal, this, &DateRangeRow::changed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (parts & Presets) {
        m_presets = new QComboBox(this);
        m_presets->setObjectName(QStringLiteral("cmbDates"));
        fillDatePresets(m_presets);
        row->addWidget(m_presets);
        // Connected after fillDatePresets, so filling the list neither writes dates nor emits
        // presetChosen.
        connect(m_presets, &QComboBox::currentIndexChanged, this, [this] {
            if (m_choosing)
                return;
            setDateRange(controls());
            emit presetChosen();
        });
    }
    // Box 0 holds the first date and box 1 the last; range() and apply() read them in that order.
    for (int i = 0; i < 2; ++i) {
        m_dates[i] = new QDateEdit(this);
        m_dates[i]->setObjectName(QStringLiteral("txtDate%1").arg(i));
        setupDateBox(m_dates[i]);
        // A whole date, whatever room the row is given.
        m_dates[i]->setMinimumWidth(m_dates[i]->sizeHint().width());
        // Only a click on the calendar emits datePicked; typing a date into the box does not.
        connect(m_dates[i]->calendarWidget(), &QCalendarWidget::clicked, this, &DateRangeRow::datePicked);
        // Added just before box 1, so "to" stands between the two boxes.
        if (i == 1 && !m_presets)
            row->addWidget(new QLabel(QStringLiteral("to"), this));
        row->addWidget(m_dates[i]);
    }
    if (mode == DateBoxMode::Hide) {
        m_label = new QLabel(this);
        m_label->setObjectName(QStringLiteral("lblDates"));
        row->addWidget(m_label);
    }
    // The stretch pushes Apply to the right edge, whatever width the row gets.
    row->addStretch(1);
    if (parts & ApplyButton) {
        m_apply = new QPushButton(QStringLiteral("&Apply"), this);
        m_apply->setObjectName(QStringLiteral("btnApply"));
        row->addWidget(m_apply);
        connect(m_apply, &QPushButton::clicked, this, &DateRangeRow::apply);
    }
}

// Always builds the row with presets and Apply. Given span 3, the caption sits in column 0 and the
// row covers columns 1 to 3.
DateRangeRow *DateRangeRow::inGrid(QGridLayout *grid, int row, int span, const QString &caption, DateBoxMode mode)
{
    QWidget *parent = grid->parentWidget();
    auto *r = new DateRangeRow(Presets | ApplyButton, mode, parent);
    grid->addWidget(r->caption(caption, parent), row, 0);
    grid->addWidget(r, row, 1, 1, span);
    return r;
}

QLabel *DateRangeRow::caption(const QString &text, QWidget *parent) const
{
    auto *l = new QLabel(text, parent);
    // The mnemonic leads to the first control of the row: the preset box, else the first date box.
    l->setBuddy(m_presets ? static_cast<QWidget *>(m_presets) : m_dates[0]);
    return l;
}

shop::DateRange DateRangeRow::range() const
{
    return dateRangeOf(m_dates[0], m_dates[1]);
}

void DateRangeRow::showRange(const shop::DateRange &range)
{
    showDateRange(m_dates[0], m_dates[1], range);
}

void DateRangeRow::choose(shop::DatePreset preset)
{
    // Without a preset box nothing is chosen and no dates are written.
    if (!m_presets)
        return;
    m_choosing = true;
    // The enum's value is used as the index, so its order must match the items that
    // fillDatePresets adds.
    m_presets->setCurrentIndex(int(preset));
    m_choosing = false;
    // Written here because the guarded slot returned early, and also because setCurrentIndex emits
    // nothing when the index is unchanged.
    setDateRange(controls());
}

// Members for parts that were not built stay null in the bundle.
DateRangeControls DateRangeRow::controls() const
{
    DateRangeControls c;
    c.presets = m_presets;
    c.first = m_dates[0];
    c.last = m_dates[1];
    c.label = m_label;
    c.mode = m_mode;
    return c;
}

void DateRangeRow::apply()
{
    const shop::DateRange r = range();
    // The dates are compared only when both are valid, so an invalid date passes on to applied. A
    // first date of 10 March with a last date of 2 March shows the warning and emits nothing.
    if (r.first.isValid() && r.last.isValid() && r.first > r.last) {
        prompter().message(QStringLiteral("The first date (%1) is after the last date (%2).").arg(shop::dateText(r.first), shop::dateText(r.last)),
                           programTitle(), help::dates(), Prompter::Icon::Warning, Prompter::Buttons::Ok, this);
        return;
    }
    emit applied();
}

} // namespace dk::viewkit
