#pragma once

#include <functional>

namespace dk::shell {

// The two access codes: the master code guards the list-bar groups of the
// data files and of order entry; the secondary code guards the repair of the
// data file and the full import.
enum class AccessLevel { Master, Secondary };

// Asks the user for the access code of that level; true when it was given
// correctly. The access-code module installs the asker. Without one every
// request is refused: a guard that cannot ask fails closed.
using AccessAsker = std::function<bool(AccessLevel)>;
void installAccessAsker(AccessAsker asker);
bool askAccess(AccessLevel level);

// Start-up has both access codes read from the database after the break
// codes (a table without codes is seeded then, and a code that cannot be
// read is told at once; nothing read is kept: each prompt reads the code
// again). The access-code module installs the reader; without one nothing
// is read.
using AccessCodeReader = std::function<void()>;
void installAccessCodeReader(AccessCodeReader reader);
void runAccessCodeReader();

} // namespace dk::shell
