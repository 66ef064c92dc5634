#pragma once

#include "shop/DateRange.h"

#include <QString>
#include <QVariantList>

namespace dk::db { class Database; }

namespace dk::productivity {

// A value over a divisor, or 0 when the divisor is 0 (no hours, no rate, no
// standard): never infinity, never a failure.
double ratio(double value, double divisor);

// The days a span covers, both ends counted. An open end ("<All>") is closed
// by the first or last day booked in MODA; with no bookings at all the span
// is today alone.
shop::DateRange bookedSpan(db::Database &db, const shop::DateRange &range, const QDate &today);
int dayCount(const shop::DateRange &closedSpan);

// "#.00": two decimals, no digit before the point when the whole part is 0
// (0.5 gives .50, 0 gives .00, -0.25 gives -.25).
QString twoDecimals(double value);

// A number rounded to a whole number (a half goes to the even neighbour;
// infinity and NaN give 0), and the same as text.
qint64 wholeValue(double value);
QString wholeNumber(double value);

// A LIKE pattern that matches the text as it stands (the escape is "\").
QString likeLiteral(const QString &text);

} // namespace dk::productivity
