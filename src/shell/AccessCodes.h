#pragma once

#include "AccessCodeWait.h"
#include "shop/shell/AccessCodeStore.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace dk::shell {

// The two access codes of the program. Code 1, the master code, guards the
// list-bar groups of the data files and of order entry; code 2, the
// secondary code, guards the repair of the data file and the full import.
// Both are kept in table PWD of the main database as salted hashes (their
// store is AccessCodeStore); the program never holds a code in the clear,
// nor a copy of a stored one: the codes are shared by every station of the
// file, so each check reads the code as the file holds it at that moment.
struct AccessCodeState {
    AccessCodeWait wait;     // the pause wrong codes have earned, for every prompt of the run
};
AccessCodeState &accessCodes();

// The code both rows start with when there is nothing to take over
// (setting "Dravick/DefaultAccessCode", "47302" when it is not set).
QString defaultAccessCode();

// Reads code id (readAccessCode) on a connection of its own to
// state().dbPath, seeding an empty table from "dsadmin.ter" in
// state().dosDir or with defaultAccessCode(). Returns the stored hash;
// after any error it shows "Error while reading password file:  " with the
// number and description, and returns "" (which no typed code matches).
QString getPassword(int id);

// Stores each code (saveAccessCodes) on the shared connection, all in one
// transaction. A blank code is refused; so is the change when checkedHashes
// is given and a code's stored hash is no longer the one checked (another
// station changed it meanwhile). True when the change committed
// (storedHashes then receives the new hashes, in the order given);
// otherwise the refusal, or "Error while saving password:  " with the
// number and description, has been shown and nothing was stored.
bool savePasswords(const QList<QPair<int, QString>> &codes, QStringList *storedHashes = nullptr,
                   const QStringList &checkedHashes = {});
bool savePassword(int id, const QString &code);

// Start-up: reads code 1, then code 2 (getPassword), so that a table
// without codes is seeded while the DOS folder is known and a code that
// cannot be read is told at once. Nothing read is kept.
void readAccessCodes();
// Installs the asker of the access guard: the master level asks for code 1,
// the secondary level for code 2, each through the access-code prompt,
// which reads the code (getPassword) when the user answers it.
void installAccessCodes();

} // namespace dk::shell
