#pragma once

#include <QString>
#include <functional>

namespace dk::viewkit {

// The print-scope question of the report views that print one item or all:
// caption, the item word ("Job"), its plural ("Jobs"), the current item and
// the instruction text. The answer is 0 for the selected item, 1 for all
// items and -1 when the user cancelled.
enum PrintScope { ScopeCancelled = -1, ScopeSelected = 0, ScopeAll = 1 };

using PrintScopeAsker = std::function<int(const QString &caption, const QString &variable, const QString &variables,
                                          const QString &selected, const QString &instructions)>;

// The shell's print-scope dialog installs itself here.
void installPrintScopeAsker(PrintScopeAsker asker);

// Asks through the installed dialog. Without one nothing is asked and the
// answer is the dialog's own first choice, the selected item.
int askPrintScope(const QString &caption, const QString &variable, const QString &variables, const QString &selected,
                  const QString &instructions = QString());

} // namespace dk::viewkit
