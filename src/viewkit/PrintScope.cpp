/*
 * Holds a single process-wide print-scope asker in a function-local static. The shell installs its
 * dialog there, and askPrintScope calls it, or answers ScopeSelected when none has been installed.
 */
#include "PrintScope.h"

namespace dk::viewkit {

namespace {
PrintScopeAsker &asker()
{
    static PrintScopeAsker a;
    return a;
}
} // namespace

void installPrintScopeAsker(PrintScopeAsker a)
{
    // Replaces any asker installed earlier. An empty function brings back the no-dialog answer.
    asker() = std::move(a);
}

int askPrintScope(const QString &caption, const QString &variable, const QString &variables, const QString &selected,
                  const QString &instructions)
{
    if (!asker())
        return ScopeSelected;
    return asker()(caption, variable, variables, selected, instructions);
}

} // namespace dk::viewkit
