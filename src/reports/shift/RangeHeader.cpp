/*
 * Builds a shared date-range row into a caller's grid layout: a preset combo, two date boxes, a
 * range label and Apply, all parented to the given widget. The viewkit helpers fill the presets
 * and write a preset's dates through the bundle that controls() gathers, and range() reads the two
 * boxes back. Choosing a preset, clicking a calendar day or pressing Apply emits changed(), while
 * choose() only writes the dates.
 */
#include "RangeHeader.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace dk::shift {

RangeHeader::RangeHeader(QWidget *parent, QGridLayout *layout, int row) : QObject(parent)
{
    m_presets = new QComboBox(parent);
    m_presets->setObjectName(QStringLiteral("cmbDates"));
    auto *caption = new QLabel(QStringLiteral("&Dates:"), parent);
    caption->setBuddy(m_presets);
    auto *dates = new QHBoxLayout;
    dates->setSpacing(6);
    dates->addWidget(m_presets);
    // Box 0 is the first day and box 1 the last, which is how controls() and range() read them.
    for (int i = 0; i < 2; ++i) {
        m_dates[i] = new QDateEdit(parent);
        m_dates[i]->setObjectName(QStringLiteral("txtDate%1").arg(i));
        viewkit::setupDateBox(m_dates[i]);
        // Closing a calendar shows the range at once; typing waits for Apply.
        connect(m_dates[i]->calendarWidget(), &QCalendarWidget::clicked, this, [this] { emit changed(); });
        dates->addWidget(m_dates[i]);
    }
    m_label = new QLabel(parent);
    m_label->setObjectName(QStringLiteral("lblDates"));
    // Stretch 1 gives the range label the spare width of the row.
    dates->addWidget(m_label, 1);
    m_apply = new QPushButton(QStringLiteral("&Apply"), parent);
    m_apply->setObjectName(QStringLiteral("btnApply"));
    connect(m_apply, &QPushButton::clicked, this, &RangeHeader::changed);
    layout->addWidget(caption, row, 0);
    // The caption sits in column 0, the row spans columns 1 to 3, and Apply sits in column 4.
    layout->addLayout(dates, row, 1, 1, 3);
    layout->addWidget(m_apply, row, 4);

    viewkit::fillDatePresets(m_presets);
    // QComboBox emits activated only when the user picks an entry, so the setCurrentIndex in
    // choose() does not reach this handler.
    connect(m_presets, qOverload<int>(&QComboBox::activated), this, [this](int) {
        viewkit::SetDateRange(controls());
        emit changed();
    });
}

viewkit::DateRange RangeHeader::range() const
{
    return viewkit::dateRangeOf(m_dates[0], m_dates[1]);
}

void RangeHeader::choose(viewkit::DatePreset preset)
{
    // The combo index is taken as the preset's enum value, so the item order from fillDatePresets
    // must follow DatePreset.
    m_presets->setCurrentIndex(int(preset));
    viewkit::SetDateRange(controls());
}

viewkit::DateRangeControls RangeHeader::controls() const
{
    viewkit::DateRangeControls c;
    c.presets = m_presets;
    c.first = m_dates[0];
    c.last = m_dates[1];
    c.label = m_label;
    c.mode = viewkit::DateBoxMode::Hide;
    return c;
}

} // namespace dk::shift
