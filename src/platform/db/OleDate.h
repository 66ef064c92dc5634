#pragma once

#include <QDateTime>

namespace dk::db {

// A moment as an OLE date, the form of the transactions' TIMESTAMP: the days
// since the day a time of day alone is stored on (timeOnlyDay(),
// 1899-12-30), with the time of day as the fraction.
double oleDate(const QDateTime &t);

} // namespace dk::db
