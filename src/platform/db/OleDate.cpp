/*
 * Counts the days from timeOnlyDay() to the moment's date, adding the time of day as a fraction.
 */
#include "OleDate.h"
#include "Values.h"

namespace dk::db {

double oleDate(const QDateTime &t)
{
    // The date and time are read in t's own time zone, unconverted; 06:00 adds 21600000 / 86400000
    // = 0.25.
    return double(timeOnlyDay().daysTo(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace dk::db
