#pragma once

#include "viewkit/MaintenanceView.h"

class QLabel;
class QLineEdit;

namespace dk::shell { class NavigationBar; }

namespace dk::masterdata {

// The record-maintenance pattern is the view kit's.
using namespace dk::viewkit;

// The operations view: the operations of one department at a time, with
// their chargeable percent (table OPN) and their standard in units per hour
// (table DEPTSTD). The department is chosen in the strip above the record:
// by typing its id and Enter, or with the strip's own navigation buttons.
// The operation code of a row is the department id in two digits followed by
// the operation number in three ("04" and "7" give "04007").
class OperationsView : public MaintenanceView {
    Q_OBJECT
public:
    explicit OperationsView(QWidget *parent = nullptr);

    void afterHosted() override;
    // Chosen again while open: the department list is read again.
    void reentered() override;

    QString currentDeptId() const;
    QString currentDeptName() const;

protected:
    QStringList requiredFields() const override;
    // Its key is a number of the shop's records, taken as digits only.
    KeyTakes keyTakes() const override { return KeyTakes::Digits; }
    shop::Values rowValues(const shop::Values &typed) const override;
    QStringList uniqueKey() const override;
    QString duplicateText(const shop::Values &row) const override;
    QString validateRow(const shop::Values &row) override;
    Outcome writeDos(const dos::Context &dos, const shop::Values &typed, const shop::Values &stored, bool &adding) override;
    Outcome deleteDos(const dos::Context &dos, const shop::Values &stored) override;
    Outcome writeRow(db::Database &db, const shop::Values &row, bool isNew, qint64 &rid) override;
    void currentRowChanged() override;
    bool canAdd() override;
    bool memberKey(QObject *watched, QKeyEvent *e) override;

private:
    void loadDepartments(const QString &keepId);
    void showDepartment(int index);
    void moveDepartment(int index);
    void findDepartment();
    void focusDeptBox();

    shop::RecordSource m_depts;
    QLineEdit *m_txtDeptID = nullptr;
    QLabel *m_lblName = nullptr;
    NavigationBar *m_data2 = nullptr;
};

} // namespace dk::masterdata
