#pragma once

#include "shop/RecordEditor.h"
#include "shop/RecordSource.h"

namespace dk::viewkit {

// What the views hand the shop's record stores from the program state.

// The program's shared connection, for a record source to read its rows on
// (db::DbError when it is not open).
shop::RecordSource::Connection sharedConnection();

// Makes the editor's DOS write-back follow the program's DOS folder and
// mode (shop::dosContext), asked for at each save and delete.
void followProgramDos(shop::RecordEditor &editor);

} // namespace dk::viewkit
