#pragma once

#include "EmployeeReportView.h"
#include "shop/shift/ShiftStore.h"

#include <QDate>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace dk::shift {

// The shift view: every transaction of one employee on one day (material
// uses and labour entries in the order of their start), the eight figures
// of the day, and the shift report of the day for the employee or for all
// employees. The day is picked as today, yesterday or a date, and the tools
// FIRST, PREV, NEXT and LAST walk the days between the date box and the day
// picked before it.
class ShiftDayView : public EmployeeReportView {
    Q_OBJECT
public:
    explicit ShiftDayView(QWidget *parent = nullptr);

    // The eight figures of the day shown.
    void calcTotals();

    QComboBox *dayPicker() const { return cmbDates; }
    QDateEdit *dateBox() const { return txtDate[0]; }
    QDate shownDay() const { return m_date; }
    const ShiftFigures &figures() const { return m_figures; }
    QLabel *figureLabel(const QString &name) const;

protected:
    void fillCriteria() override;
    void takeCriteria() override;
    void showFigures() override { calcTotals(); }
    Outcome attachTables(db::Database &result) override;
    Outcome buildResult(db::Database &result, int &step) override;
    void bindResult(db::Database &result) override;
    bool prepareReport(report::ReportRun &run) override;
    bool viewKey(QKeyEvent *event) override;
    void viewTool(const QString &name) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader();
    void buildFooter();
    void dayChosen();
    void moveDay(const QString &tool);

    QComboBox *cmbDates = nullptr;
    QDateEdit *txtDate[2] = {nullptr, nullptr}; // the second is never shown: the latest day to walk to
    QLabel *lblDates = nullptr;
    QPushButton *btnApply = nullptr;
    QLabel *lblChargeable = nullptr, *lblHrsLogged = nullptr, *lblEmpEff = nullptr, *lblHrsAttended = nullptr;
    QLabel *lblHrsNotLogged = nullptr, *lblHrsUnaccounted = nullptr, *lblTotQty = nullptr, *lblTotValue = nullptr;

    QDate m_date;             // the day shown
    QDate m_appliedDay;      // the day of the last build
    ShiftFigures m_figures;
};

} // namespace dk::shift
