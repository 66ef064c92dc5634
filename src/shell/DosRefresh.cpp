/*
 * Holds the installed refresh as one global pointer, which is never owned or deleted here.
 */
#include "DosRefresh.h"

namespace dk::shell {

namespace {
DosRefresh *g_refresh = nullptr;
}

DosRefresh *dosRefresh()
{
    return g_refresh;
}

void installDosRefresh(DosRefresh *refresh)
{
    g_refresh = refresh;
}

} // namespace dk::shell
