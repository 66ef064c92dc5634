#pragma once

#include "shop/DateRange.h"

#include <QList>

class QComboBox;
class QDateEdit;
class QLabel;
class QWidget;

namespace dk::viewkit {

// How the date boxes show while a preset other than "Custom" is chosen:
// greyed out (the job cost and production views), or hidden behind a label
// that states the range (the shift and time clock views).
enum class DateBoxMode { Disable, Hide };

// The date controls of a view.
struct DateRangeControls {
    QComboBox *presets = nullptr;
    QDateEdit *first = nullptr;
    QDateEdit *last = nullptr;
    QLabel *label = nullptr;      // Hide mode: the range text in place of the boxes
    QList<QWidget *> companions;  // Hide mode: widgets shown and hidden with the boxes (calendar buttons)
    DateBoxMode mode = DateBoxMode::Disable;
};

// Makes a date box: month/day/year, a calendar to drop down, and an open
// end shown as "<All>" (its calendar then opens on today's month).
void setupDateBox(QDateEdit *box);
// Fills the preset list with the ten entries and selects none.
void fillDatePresets(QComboBox *presets);

// The preset list's choice: writes the span of the chosen preset, counted
// from the program clock's today, into the two boxes and sets their mode
// ("Custom" keeps the dates and opens the boxes for typing). The view
// re-reads itself afterwards unless it is loading.
void setDateRange(const DateRangeControls &controls);

// The span the two boxes hold, and writing one into them.
shop::DateRange dateRangeOf(const QDateEdit *first, const QDateEdit *last);
void showDateRange(QDateEdit *first, QDateEdit *last, const shop::DateRange &range);

} // namespace dk::viewkit
