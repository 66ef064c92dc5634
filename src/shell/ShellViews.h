#pragma once

namespace dk::viewkit {
class ViewRegistry;
}

namespace dk::shell {


// The list-bar items the shell answers itself: the About box, the system
// information program and the System Settings dialog.
void registerShellViews(viewkit::ViewRegistry &registry);

} // namespace dk::shell
