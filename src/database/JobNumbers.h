#pragma once

#include <QStringList>

namespace dk {

namespace db { class Database; }

// Every job number of the register (JOBLOG), trimmed, in order: the lists
// the job pickers offer.
QStringList jobNumbers(db::Database &db);

} // namespace dk
