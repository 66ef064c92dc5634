#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace dk::files {

// The names in a folder for which match() is true (every name without one),
// in sorted order; none when the folder cannot be read. Only the folder is
// read: no name in it is looked at further (no stat of what it names), so
// what it costs grows with the entries alone, whatever they are.
QStringList namesIn(const QString &folder, const std::function<bool(const QString &name)> &match = {});

} // namespace dk::files
