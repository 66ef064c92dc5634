#pragma once

#include "viewkit/MaintenanceView.h"

namespace dk::masterdata {

// The record-maintenance pattern is the view kit's.
using namespace dk::viewkit;

// The departments view: id, name, cost per hour, percent markup and hours
// per day of each department (table DEPTS). A department's operations belong
// to it: while it has any, it is neither deleted nor given another id (the
// refusal names them), and in compatible mode its operations files follow
// its name.
class DepartmentsView : public MaintenanceView {
    Q_OBJECT
public:
    explicit DepartmentsView(QWidget *parent = nullptr);

protected:
    QStringList requiredFields() const override;
    // Its key is a number of the shop's records, or a code of letters,
    // which its DOS file keeps as text.
    KeyTakes keyTakes() const override { return KeyTakes::DigitsOrLetters; }
    // A blank cost, markup or hours is stored as 0.
    shop::Values rowValues(const shop::Values &typed) const override;
    QString duplicateText(const shop::Values &row) const override;
    Outcome writeRow(db::Database &db, const shop::Values &row, bool isNew, qint64 &rid) override;
    Outcome deleteRow(db::Database &db, qint64 rid) override;
    Outcome writeDos(const dos::Context &dos, const shop::Values &typed, const shop::Values &stored, bool &adding) override;
    Outcome deleteDos(const dos::Context &dos, const shop::Values &stored) override;
};

} // namespace dk::masterdata
