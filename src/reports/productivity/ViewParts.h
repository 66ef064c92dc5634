#pragma once

#include "viewkit/DateBoxes.h"

#include <QString>
#include <functional>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace dk::viewkit {
class DateRangeRow;
class ReportView;
} // namespace dk::viewkit

namespace dk::productivity {

// Header controls the productivity views share.
// An editable combo box with type-ahead: typing completes the text to the
// first entry that begins with what was typed; a key that continues no
// entry is dropped.
QComboBox *typeAheadCombo(const QString &name, QWidget *parent);
// A label that shows a value (a name, a phone number).
QLabel *valueLabel(const QString &name, QWidget *parent);
// The range as the reports' DateRange formula states it: "08/01/2007-08/31/2007"
// (an open end as dateRangeText writes it).
QString dateRangeWords(const shop::DateRange &range);
// The "&Apply" button.
QPushButton *applyButton(QWidget *parent);

// The grid of a view's header panel, with the views' margins and spacing.
QGridLayout *headerGrid(QWidget *header);
// The date row of a header grid (row 2): its caption in column 0, the row
// with Apply at its right across columns 1 to 4. A new preset calls refresh
// unless the view is loading; Apply calls it always.
viewkit::DateRangeRow *addDateRow(viewkit::ReportView *view, QGridLayout *grid, const QString &caption,
                                  viewkit::DateBoxMode mode, const std::function<void()> &refresh);

} // namespace dk::productivity
