#pragma once

#include "viewkit/MaintenanceView.h"

namespace dk::masterdata {

// The record-maintenance pattern is the view kit's.
using namespace dk::viewkit;

// The products view: the shop's two-character product codes and their
// descriptions (table PROD).
class ProductsView : public MaintenanceView {
    Q_OBJECT
public:
    explicit ProductsView(QWidget *parent = nullptr);

protected:
    QStringList requiredFields() const override;
    // Its key is a number of the shop's records, or a code of letters,
    // which its DOS file keeps as text.
    KeyTakes keyTakes() const override { return KeyTakes::DigitsOrLetters; }
    QString duplicateText(const shop::Values &row) const override;
    Outcome writeDos(const dos::Context &dos, const shop::Values &typed, const shop::Values &stored, bool &adding) override;
    Outcome deleteDos(const dos::Context &dos, const shop::Values &stored) override;
};

} // namespace dk::masterdata
