#pragma once

#include "shop/RecordEditor.h"

#include "platform/Outcome.h"

namespace dk::viewkit {

// The DOS write-back step of a maintenance view (compatible mode): which of
// the shop's write-backs (a store's, or the master data's) a member's row
// goes to in the DOS files when it is saved or deleted. The record editor
// runs it inside the save's or delete's one BEGIN IMMEDIATE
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
    // dos: the program's DOS folder and mode on the save's connection.
    virtual Outcome writeDos(const dos::Context &dos, const shop::Values &typed, const shop::Values &stored, bool &adding);
    virtual Outcome deleteDos(const dos::Context &dos, const shop::Values &stored);

    // Makes the editor's write-back step these two.
    void attachWriteBack(shop::RecordEditor &editor);
};

} // namespace dk::viewkit
