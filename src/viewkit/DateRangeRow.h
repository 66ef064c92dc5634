#pragma once

#include "DateBoxes.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QPushButton;

namespace dk::viewkit {

// The date-range row of the report views: the ten presets ("cmbDates"),
// the two date boxes ("txtDate0", "txtDate1"), in Hide mode the label that
// states the range ("lblDates"), and "&Apply" ("btnApply"). The presets and
// Apply are optional: without presets the boxes stand alone, joined by "to"
// (the work-in-process panel picks and applies its range with options of
// its own). The date boxes are never narrower than a whole date.
class DateRangeRow : public QWidget {
    Q_OBJECT
public:
    enum Part { Presets = 0x1, ApplyButton = 0x2 };
    Q_DECLARE_FLAGS(Parts, Part)

    DateRangeRow(Parts parts, DateBoxMode mode, QWidget *parent = nullptr);
    // A row with presets and Apply at a row of a grid: its caption in the
    // first column, the row across the next `span` columns.
    static DateRangeRow *inGrid(QGridLayout *grid, int row, int span, const QString &caption, DateBoxMode mode);

    QComboBox *presets() const { return m_presets; }      // null without Presets
    QDateEdit *dateBox(int i) const { return m_dates[i]; }
    QLabel *rangeLabel() const { return m_label; }        // null unless in Hide mode
    QPushButton *applyButton() const { return m_apply; }  // null without ApplyButton
    // A caption for the row whose mnemonic leads to it.
    QLabel *caption(const QString &text, QWidget *parent) const;

    // The span the boxes hold, and writing one into them.
    shop::DateRange range() const;
    void showRange(const shop::DateRange &range);
    // Chooses a preset and writes its dates; nothing is announced.
    void choose(shop::DatePreset preset);
    DateRangeControls controls() const;

signals:
    // A preset was chosen (by the user or by code other than choose()): the
    // boxes hold its dates.
    void presetChosen();
    // Apply was pressed and the range runs forwards (a first date after the
    // last one is refused with a warning).
    void applied();
    // A date was picked on a box's calendar.
    void datePicked();
    // Any of the three above, after it.
    void changed();

private:
    void apply();

    QComboBox *m_presets = nullptr;
    QDateEdit *m_dates[2] = {};
    QLabel *m_label = nullptr;
    QPushButton *m_apply = nullptr;
    DateBoxMode m_mode;
    bool m_choosing = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DateRangeRow::Parts)

} // namespace dk::viewkit
