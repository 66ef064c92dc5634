/*
 * Keeps the installed shell in one file-local pointer, which installShell replaces.
 */
#include "Shell.h"

namespace dk::viewkit {

namespace {
Shell *g_shell = nullptr;
}

Shell *shell()
{
    return g_shell;
}

void installShell(Shell *s)
{
    g_shell = s;
}

} // namespace dk::viewkit
