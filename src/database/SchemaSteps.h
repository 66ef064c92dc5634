#pragma once

#include "platform/db/Database.h"

#include <initializer_list>

namespace dk {

// Gives the named fields of an existing table the required, zero-length and
// default rules of the wanted layout (type and size stay as they are). All
// fields are changed in one rebuild; when that is refused (rows that break a
// rule), each field is tried on its own and the ones refused stay as they
// were. True when every named field now follows the layout.
bool applyFieldRules(db::Database &db, const QString &table, const db::TableDef &want, std::initializer_list<const char *> fields);

} // namespace dk
