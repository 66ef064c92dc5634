#pragma once

namespace dk::viewkit {

// An Alt chord types no letter. Alt and a letter that is no live
// accelerator (a live one has done its work before the key comes) still
// reaches the box that has the focus, its view and their own Alt keys
// (Alt+D, say), but without its text, so that no box takes it as typing.
// Ctrl+Alt, with which some keyboards type letters, is left as it is.
// Installed once, on the application.
void installAltLetterFilter();

} // namespace dk::viewkit
