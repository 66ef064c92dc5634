#pragma once

namespace dk::viewkit {
class ViewRegistry;
}

namespace dk::shell {

class ListBar;

// Puts the program's six groups into the list bar, each with the items the
// registry places in it (views and actions, in their order).
void fillMainListBar(ListBar &bar, const viewkit::ViewRegistry &registry);

} // namespace dk::shell
