#pragma once

#include <QDate>

namespace dk {

namespace db { class Database; }

// The finished jobs' history in the sample shop: the labour and paper booked
// on the two closed jobs a few weeks back, so that the work-in-process and
// activity views have closed work to show beside the open jobs.
void FillSampleWip(db::Database &db, const QDate &today);

} // namespace dk
