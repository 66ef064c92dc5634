#pragma once

#include "RecordEditor.h"

#include "platform/Outcome.h"

namespace dk::db { class Database; }

namespace dk::viewkit {

// The DOS write-back step of a maintenance view (compatible mode): what a
// member writes into the DOS files when a row is saved or deleted. The
// record editor runs it inside the save's or delete's one BEGIN IMMEDIATE
// transaction, on that transaction's connection (the row just written is
// seen), after the row step and just before the commit. An outcome that is
// not done rolls the database back; the view says what went wrong and keeps
// the entry on screen. Outside compatible mode the step is not run.
class MaintenanceWriteBack {
public:
    virtual ~MaintenanceWriteBack();

protected:
    // typed: the values as entered; stored: the row as shown before the
    // edit (empty for a new row). A write may clear adding: the DOS file held
    // the key already and its record was rewritten in place. The defaults
    // write nothing.
    virtual Outcome writeDos(db::Database &db, const Values &typed, const Values &stored, bool &adding);
    virtual Outcome deleteDos(db::Database &db, const Values &stored);

    // Makes the editor's write-back step these two.
    void attachWriteBack(RecordEditor &editor);
};

} // namespace dk::viewkit
