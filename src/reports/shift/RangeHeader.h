#pragma once

#include "viewkit/DateRange.h"

#include <QObject>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace dk::shift {

// The date row the summary shift and time clock screens share: the ten
// presets, the two date boxes shown for "Custom" (a range line in their place
// otherwise) and "&Apply". A preset chosen, a calendar closed or Apply
// pressed is announced as a change of the range.
class RangeHeader : public QObject {
    Q_OBJECT
public:
    // Adds the caption "&Dates:", the row and Apply to row `row` of the layout.
    RangeHeader(QWidget *parent, QGridLayout *layout, int row);

    QComboBox *presets() const { return m_presets; }
    QDateEdit *dateBox(int i) const { return m_dates[i]; }
    QPushButton *applyButton() const { return m_apply; }
    viewkit::DateRange range() const;
    // Chooses a preset and writes its dates (no change is announced).
    void choose(viewkit::DatePreset preset);

signals:
    void changed();

private:
    viewkit::DateRangeControls controls() const;

    QComboBox *m_presets;
    QDateEdit *m_dates[2];
    QLabel *m_label;
    QPushButton *m_apply;
};

} // namespace dk::shift
