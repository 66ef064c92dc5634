#include "JobLoaders.h"

namespace dk::viewkit {

JobLoaders &jobLoaders()
{
    static JobLoaders loaders;
    return loaders;
}

} // namespace dk::viewkit
