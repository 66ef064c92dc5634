/*
 * Supplies a default DOS write-back that writes nothing and reports done, and routes a record
 * editor's save and delete write-backs to these two virtual functions.
 */
#include "MaintenanceWriteBack.h"

namespace dk::viewkit {

MaintenanceWriteBack::~MaintenanceWriteBack() = default;

Outcome MaintenanceWriteBack::writeDos(const dos::Context &, const shop::Values &, const shop::Values &, bool &)
{
    return Outcome::done();
}

Outcome MaintenanceWriteBack::deleteDos(const dos::Context &, const shop::Values &)
{
    return Outcome::done();
}

void MaintenanceWriteBack::attachWriteBack(shop::RecordEditor &editor)
{
    // The calls go through the virtual functions, so a member's overrides are what the editor
    // runs.
    editor.writeDos = [this](const dos::Context &dos, const shop::Values &typed, const shop::Values &stored, bool &adding) {
        return writeDos(dos, typed, stored, adding);
    };
    editor.deleteDos = [this](const dos::Context &dos, const shop::Values &stored) { return deleteDos(dos, stored); };
}

} // namespace dk::viewkit
