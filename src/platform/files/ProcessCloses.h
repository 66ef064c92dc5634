#pragma once

namespace dk::files {

// Closes fd through the system itself, past the process's own close
// (ProcessCloses.cpp), which keeps back what the engine needs open.
int systemClose(int fd);

} // namespace dk::files
