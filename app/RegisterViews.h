#pragma once

namespace dk::viewkit {
class ViewRegistry;
}

namespace dk::app {

// Registers every subsystem's views and list-bar actions with the shell, and
// installs what the shell needs of the later subsystems.
void registerViews(viewkit::ViewRegistry &registry);

} // namespace dk::app
