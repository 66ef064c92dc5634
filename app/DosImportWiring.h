#pragma once

namespace dk::app {

// Puts the DOS import into the running program: the job-entry view's
// loaders, and the start-up refresh, the periodic refresh and the list-bar
// items REFRESHITEMS and IMPORT through the shell's refresh hook.
void installDosImport();

} // namespace dk::app
