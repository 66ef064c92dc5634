#pragma once

#include <functional>

namespace dk::shell {

// The two access codes: the master code guards the data-file group and the
// repair; the secondary code guards the order-entry group and the full import.
enum class AccessLevel { Master, Secondary };

// Asks the user for the access code of that level; true when it was given
// correctly. The access-code module installs the asker. Without one every
// request is refused: a guard that cannot ask fails closed.
using AccessAsker = std::function<bool(AccessLevel)>;
void installAccessAsker(AccessAsker asker);
bool askAccess(AccessLevel level);

// Reads both access codes afresh from the database; start-up calls it after
// the break codes and before the database check. The access-code module
// installs the reader; without one nothing is read.
using AccessCodeReader = std::function<void()>;
void installAccessCodeReader(AccessCodeReader reader);
void readAccessCodes();

} // namespace dk::shell
