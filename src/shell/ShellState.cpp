#include "ShellState.h"

namespace dk::shell {

ShellState &shellState()
{
    static ShellState s;
    return s;
}

} // namespace dk::shell
