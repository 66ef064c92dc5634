#pragma once

#include "ShiftStore.h"

#include "viewkit/ReportView.h"

#include <QDate>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace dk::shift {

class EmployeeHeader;

// The shift view: every transaction of one employee on one day (material
// uses and labour entries in the order of their start), the eight figures
// of the day, and the shift report of the day for the employee or for all
// employees. The day is picked as today, yesterday or a date, and the tools
// FIRST, PREV, NEXT and LAST walk the days between the date box and the day
// picked before it.
class frmShift : public viewkit::ReportView {
    Q_OBJECT
public:
    explicit frmShift(QWidget *parent = nullptr);

    void RefreshView();
    // The eight figures of the day shown.
    void CalcTotals();
    void refreshOpenView() override;

    EmployeeHeader *employee() const { return m_employee; }
    QComboBox *dayPicker() const { return cmbDates; }
    QDateEdit *dateBox() const { return txtDate[0]; }
    QDate shownDay() const { return mDate; }
    const ShiftFigures &figures() const { return m_figures; }
    QLabel *figureLabel(const QString &name) const;

protected:
    QString AttachTables(db::Database &result) override;
    QString BuildResult(db::Database &result, int &step) override;
    void BindResult(db::Database &result) override;
    bool prepareReport(report::ReportRun &run) override;
    bool viewKey(QKeyEvent *event) override;
    void viewTool(const QString &name) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader();
    void buildFooter();
    void FillCombos();
    void dayChosen();
    void moveDay(const QString &tool);

    EmployeeHeader *m_employee = nullptr;
    QComboBox *cmbDates = nullptr;
    QDateEdit *txtDate[2] = {nullptr, nullptr}; // the second is never shown: the latest day to walk to
    QLabel *lblDates = nullptr;
    QPushButton *btnApply = nullptr;
    QLabel *lblChargeable = nullptr, *lblHrsLogged = nullptr, *lblEmpEff = nullptr, *lblHrsAttended = nullptr;
    QLabel *lblHrsNotLogged = nullptr, *lblHrsUnaccounted = nullptr, *lblTotQty = nullptr, *lblTotValue = nullptr;

    QDate mDate;             // the day shown
    QString m_appliedEmpl;   // the employee of the last build
    QDate m_appliedDay;      // the day of the last build
    ShiftFigures m_figures;
};

} // namespace dk::shift
