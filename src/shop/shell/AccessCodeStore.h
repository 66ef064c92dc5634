#pragma once

#include "platform/Outcome.h"
#include "platform/db/TableDef.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace dk::db { class Database; }

namespace dk::shell {

// The storage of the two access codes: table PWD of the main database, one
// row a code, each kept as a salted hash (AccessCodeHash); the program never
// stores a code in the clear.

// Table PWD: ID (Integer, primary index "ID"), PASSWORD (Text, the hash).
db::TableDef pwdLayout();

// The stored hash of code id, read on a connection of its own to the
// database at dbPath (start-up reads the codes before the shared connection
// is open), in one transaction that creates the table when it is missing
// (or widens a column too narrow for a hash). A table without rows is
// seeded once: from the DOS access-code file "dsadmin.ter" in dosFolder
// when it is there and not empty (item k becomes code k, an empty item the
// default code), otherwise with defaultCode for codes 1 and 2. A missing row
// is added with defaultCode. Done with *hash set, or failed with the error
// (a code file or a stored code that cannot be read included); then nothing
// changed.
Outcome readAccessCode(const QString &dbPath, const QString &dosFolder, const QString &defaultCode, int id, QString *hash);

// Stores each code (trimmed, upper-cased, hashed) as the row of its number,
// replacing or adding it, all in one transaction on db. A blank code fails
// the whole change. checkedHashes, when given, holds for each code the hash
// its old code was checked against: when the row holds another now (another
// station changed the code since), the change is refused, nothing stored.
// Done with *storedHashes (when given) the new hashes in the order given,
// or failed with the error, nothing stored.
Outcome saveAccessCodes(db::Database &db, const QList<QPair<int, QString>> &codes, QStringList *storedHashes = nullptr,
                        const QStringList &checkedHashes = {});

// Items of a file read the way sequential delimited input reads text fields:
// separated by commas or line ends, leading blanks skipped, an item in double
// quotes taken without its quotes.
QStringList readDelimitedItems(const QByteArray &data);

} // namespace dk::shell
