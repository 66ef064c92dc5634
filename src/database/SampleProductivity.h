#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <functional>

namespace dk {

namespace db { class Database; }

// Books one labour entry of the sample shop (the line, its transactions and
// the employee's minutes of the day).
using SampleLabour = std::function<void(const QDate &day, const QString &empl, const QTime &in, const QTime &out,
                                        const QString &job, const QString &code)>;

// The sample shop's production history: the labour of the two finished jobs
// over the weeks before, and the quantities the shop-floor terminals
// reported per employee and press this year, so that the productivity views
// show real-looking figures on a first run.
void FillSampleProductivity(db::Database &db, const QDate &today, const SampleLabour &addLabour);

} // namespace dk
