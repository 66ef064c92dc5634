#pragma once

namespace dk::masterdata {

// Registers the master-data views with the shell under their list-bar keys
// ("PROD" Products, "EMPL" Employees, "DEPTS" Departments, "OPN" Operations)
// and the actions that open the two dialogs ("CONCUR" Break Codes, "MARKUP"
// Stock Markup).
void registerMasterDataViews();

// What the shell's hiding of views does to the break-code dialog: hides it
// while it is open (it stays loaded; its list-bar item shows it again).
void hideMasterDataDialogs();

} // namespace dk::masterdata

namespace dk {
using masterdata::registerMasterDataViews;
}
