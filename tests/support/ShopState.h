#pragma once

#include <QString>

namespace dk::test {

// Points the program state at a new database in dataDir ("hvdata.mdb"),
// with the five standard break codes, and fills the sample shop when asked.
// Returns the database's path.
QString useNewShop(const QString &dataDir, bool sample);
// Closes the shared database and clears the program state.
void forgetShop();

} // namespace dk::test
