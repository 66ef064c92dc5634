#include "ShellState.h"

#include "database/Utils4.h"

namespace dk::shell {

ShellState &shellState()
{
    static ShellState s;
    return s;
}

QString sysInfoPath()
{
    const auto &find = shellState().findSysInfo;
    return find ? find() : GetMsInfoPath();
}

} // namespace dk::shell
