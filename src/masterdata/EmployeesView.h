#pragma once

#include "viewkit/MaintenanceView.h"

namespace dk::masterdata {

// The record-maintenance pattern is the view kit's.
using namespace dk::viewkit;

// The employees view: id, name, address, telephone, social security number
// and the hours worked per day (table EMPLOYEES).
class EmployeesView : public MaintenanceView {
    Q_OBJECT
public:
    explicit EmployeesView(QWidget *parent = nullptr);

protected:
    QStringList requiredFields() const override;
    // Its key is a number of the shop's records, taken as digits only.
    KeyTakes keyTakes() const override { return KeyTakes::Digits; }
    // A numeric id is stored with two digits ("7" as "07"); blank hours as 0.
    shop::Values rowValues(const shop::Values &typed) const override;
    QString duplicateText(const shop::Values &row) const override;
    Outcome writeDos(const dos::Context &dos, const shop::Values &typed, const shop::Values &stored, bool &adding) override;
    Outcome deleteDos(const dos::Context &dos, const shop::Values &stored) override;
};

} // namespace dk::masterdata
