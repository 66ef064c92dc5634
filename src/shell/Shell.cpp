/*
 * Keeps the single installed shell: installShell replaces it and shell() returns it, nullptr until
 * one is installed.
 */
#include "Shell.h"

namespace dk::shell {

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

} // namespace dk::shell
