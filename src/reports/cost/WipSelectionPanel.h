#pragma once

#include "shop/cost/WipCriteria.h"
#include "platform/report/ControlTexts.h"
#include "viewkit/DateBoxes.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QHBoxLayout;
class QVBoxLayout;

namespace dk::cost {

// The criteria panel of the work-in-process views: four rows (date range,
// sort order, job status, job range), each a button that drops a small panel
// of choices down over the label that sums the choice up, and the buttons
// Reset (defaults, not applied) and Apply. Choices take effect at Apply only.
// Apply (its click or Alt+A) acts on the ranges as closing their rows makes
// them: turned round when given backwards; a job range with a job at 0
// refused as the row's close refuses it, and nothing applied.
class WipSelectionPanel : public QWidget {
    Q_OBJECT
public:
    explicit WipSelectionPanel(QWidget *parent = nullptr);

    // The choices the boxes hold now.
    WipCriteria criteria() const;
    // Sets every box from choices (the labels follow).
    void setCriteria(const WipCriteria &c);

    // The defaults, counted from the program clock's today. Not applied.
    void resetToDefaults();

    // A row's button moving down (open) or up (close), with its checks: a
    // job range with a job at 0 keeps its panel open, beeps and puts the
    // focus in that box; a range given backwards is swapped.
    void setRowOpen(int index, bool down);

    // Room for a view's own controls at the foot of the panel, left of the
    // Reset and Apply buttons (the cost view's details toggle).
    QHBoxLayout *footLayout() const { return m_foot; }

    QToolButton *btnSel[4] = {};
    QLabel *lblDates = nullptr, *lblSort = nullptr, *lblStatus = nullptr, *lblJobs = nullptr;
    QWidget *pnlDates = nullptr, *pnlSort = nullptr, *pnlStatus = nullptr, *pnlJobs = nullptr;
    QRadioButton *optDates[2] = {}, *optSort[2] = {}, *optStatus[3] = {}, *optJobs[2] = {};
    QDateEdit *txtDate[2] = {};
    QLineEdit *txtJob[2] = {};
    QPushButton *btnReset = nullptr, *btnApply = nullptr;

signals:
    // Apply was pressed, and the ranges are as their rows' close makes them.
    void applyClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *addRow(QVBoxLayout *rows, int index, const QString &caption, QLabel *&label, const QString &labelText);
    // Fills a row's panel: its options (named optionName0, optionName1 ...;
    // a click calls picked with the option's number), then, for a range, the
    // widget holding its two boxes, beside the options or below them.
    void fillPanel(QWidget *panel, const QString &optionName, const QStringList &captions, QRadioButton **options,
                   const std::function<void(int)> &picked, QWidget *range = nullptr, bool rangeBelow = false);
    // A range as its row's label states it: "From a to b", or a alone when both ends are the same.
    static QString rangeText(const QString &first, const QString &last);
    void showDateRange(bool range);
    void showJobRange(bool range);
    void showSort();
    void showStatus();
    // The job box's text as an 8-digit number (its leading digits).
    // A typed job number with its eight digits; a text that is not a job
    // number stays as typed (trimmed), for the range check to refuse.
    static QString padJob(const QString &text);
    // A range box left, or acted past by an accelerator: its job padded.
    static void settleJob(QLineEdit *box);
    bool checkJobRange();
    // What a row's close does to its range: a date or job range given
    // backwards is turned round; a job range is settled and checked first
    // (false, with the beep and the row open, when it is refused).
    bool settleRange(int index);
    void apply();

    QHBoxLayout *m_foot = nullptr;
};

// The report's formulas for the criteria: DateRange, then Criteria.
QList<report::FormulaAssignment> wipFormulas(const WipCriteria &criteria);

} // namespace dk::cost
