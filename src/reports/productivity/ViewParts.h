#pragma once

#include "viewkit/DateRange.h"

#include <QString>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace dk::productivity {

// Header controls the productivity views share.
// An editable combo box with type-ahead: typing completes the text to the
// first entry that begins with what was typed; a key that continues no
// entry is dropped.
QComboBox *typeAheadCombo(const QString &name, QWidget *parent);
// The ten date presets with their two date boxes (and, in Hide mode, the
// label that states the range), laid out at row, column of the grid.
viewkit::DateRangeControls addDateControls(QGridLayout *grid, int row, int column, const QString &caption,
                                           viewkit::DateBoxMode mode, QWidget *parent);
// A label that shows a value (a name, a phone number).
QLabel *valueLabel(const QString &name, QWidget *parent);
// The range as the reports' DateRange formula states it: "08/01/2007-08/31/2007"
// (an open end as dateRangeText writes it).
QString dateRangeWords(const viewkit::DateRange &range);
// The "&Apply" button.
QPushButton *applyButton(QWidget *parent);

} // namespace dk::productivity
