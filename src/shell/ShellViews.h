#pragma once

namespace dk::shell {

class ViewRegistry;

// The list-bar items the shell answers itself: the About box, the system
// information program and the System Settings dialog.
void registerShellViews(ViewRegistry &registry);

} // namespace dk::shell
