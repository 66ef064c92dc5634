#include "RegisterViews.h"

#include "shell/ShellViews.h"
#include "shell/ViewRegistry.h"

namespace dk::app {

void registerViews(shell::ViewRegistry &registry)
{
    shell::registerShellViews(registry);
}

} // namespace dk::app
