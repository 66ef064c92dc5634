/*
 * Holds one program-wide opener in a function-local static; until one is set, canOpenJobLines is
 * false and openJobLines does nothing.
 */
#include "JobLinesHook.h"

namespace dk::viewkit {

namespace {
JobLinesOpener &opener()
{
    static JobLinesOpener o;
    return o;
}
} // namespace

void setJobLinesOpener(JobLinesOpener o)
{
    opener() = std::move(o);
}

bool canOpenJobLines()
{
    return static_cast<bool>(opener());
}

void openJobLines(const QString &job)
{
    if (opener())
        opener()(job);
}

} // namespace dk::viewkit
