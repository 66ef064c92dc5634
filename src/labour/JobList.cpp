/*
 * Reads the job numbers on file through the labour-line store and refills job pickers with them; a
 * database error is warned over the owner and the list comes back empty.
 */
#include "JobList.h"

#include "shop/labour/LabourLineStore.h"

#include "database/ProgramState.h"
#include "viewkit/Notices.h"

#include <QComboBox>

namespace dk::labour {

QStringList jobsOnFile(QWidget *owner)
{
    try {
        db::Database &db = sharedDatabase();
        return LabourLineStore(db).jobNumbers();
    } catch (const Error &e) {
        viewkit::warn(Outcome::failed(e), owner);
    }
    return {};
}

void loadJobList(QComboBox *picker, QWidget *owner)
{
    const QString keep = picker->currentText();
    picker->blockSignals(true);
    picker->clear();
    picker->addItems(jobsOnFile(owner));
    // With no item chosen, the text kept is put back as typed rather than replaced by the first
    // job's.
    picker->setCurrentIndex(-1);
    picker->setEditText(keep);
    picker->blockSignals(false);
}

} // namespace dk::labour
