#include "MaintenanceWriteBack.h"

namespace dk::viewkit {

MaintenanceWriteBack::~MaintenanceWriteBack() = default;

Outcome MaintenanceWriteBack::writeDos(db::Database &, const shop::Values &, const shop::Values &, bool &)
{
    return Outcome::done();
}

Outcome MaintenanceWriteBack::deleteDos(db::Database &, const shop::Values &)
{
    return Outcome::done();
}

void MaintenanceWriteBack::attachWriteBack(shop::RecordEditor &editor)
{
    editor.writeDos = [this](db::Database &db, const shop::Values &typed, const shop::Values &stored, bool &adding) {
        return writeDos(db, typed, stored, adding);
    };
    editor.deleteDos = [this](db::Database &db, const shop::Values &stored) { return deleteDos(db, stored); };
}

} // namespace dk::viewkit
