#pragma once

#include <QDate>

namespace dk {

namespace db { class Database; }

// The sample shop's production history: the quantities and minutes the
// shop-floor terminals reported per employee and per department on a few
// days of every month this year, so that the production analysis shows
// real-looking month and year figures on a first run.
void fillSampleProductivity(db::Database &db, const QDate &today);

} // namespace dk
