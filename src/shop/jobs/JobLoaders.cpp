/*
 * A single shared set of loaders, made on first call.
 */
#include "JobLoaders.h"

namespace dk::jobs {

JobLoaders &jobLoaders()
{
    static JobLoaders loaders;
    return loaders;
}

} // namespace dk::jobs
