/*
 * Counts live holds in one process-wide counter; active() also treats a running modal dialog as a
 * hold.
 */
#include "RefreshHold.h"

#include <QApplication>

namespace dk::viewkit {

namespace {
int g_holds = 0;
}

RefreshHold::RefreshHold()
{
    ++g_holds;
}

RefreshHold::~RefreshHold()
{
    --g_holds;
}

bool RefreshHold::active()
{
    return g_holds > 0 || QApplication::activeModalWidget() != nullptr;
}

} // namespace dk::viewkit
