#include "JobList.h"

#include "shop/labour/LabourLineStore.h"

#include "database/ProgramState.h"
#include "viewkit/Notices.h"

#include <QComboBox>

namespace dk::labour {

void loadJobList(QComboBox *picker, QWidget *owner)
{
    const QString keep = picker->currentText();
    picker->blockSignals(true);
    picker->clear();
    try {
        db::Database &db = sharedDatabase();
        picker->addItems(LabourLineStore(db).jobNumbers());
    } catch (const Error &e) {
        viewkit::warn(Outcome::failed(e), owner);
    }
    picker->setCurrentIndex(-1);
    picker->setEditText(keep);
    picker->blockSignals(false);
}

} // namespace dk::labour
