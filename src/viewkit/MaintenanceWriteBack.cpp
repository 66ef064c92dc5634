#include "MaintenanceWriteBack.h"

namespace dk::viewkit {

MaintenanceWriteBack::~MaintenanceWriteBack() = default;

Outcome MaintenanceWriteBack::writeDos(db::Database &, const Values &, const Values &, bool &)
{
    return Outcome::done();
}

Outcome MaintenanceWriteBack::deleteDos(db::Database &, const Values &)
{
    return Outcome::done();
}

void MaintenanceWriteBack::attachWriteBack(RecordEditor &editor)
{
    editor.writeDos = [this](db::Database &db, const Values &typed, const Values &stored, bool &adding) {
        return writeDos(db, typed, stored, adding);
    };
    editor.deleteDos = [this](db::Database &db, const Values &stored) { return deleteDos(db, stored); };
}

} // namespace dk::viewkit
