#pragma once

#include "ShiftStore.h"

#include <QDate>
#include <QList>
#include <QString>

namespace dk::db { class Database; }

// The work tables of the shift screens' result files, which each screen's
// grid and report read. Each is made at a screen's first build and refilled
// from the store's rows at every build.
namespace dk::shift {

// SUMSHIFT: the summary shift, one row per employee and day.
void createSummaryTable(db::Database &result);
void fillSummaryTable(db::Database &result, const QList<SummaryRow> &rows);

// TIMECLOCK: the time clock, one row per employee and day with its pay.
void createTimeClockTable(db::Database &result);
void fillTimeClockTable(db::Database &result, const QList<SummaryRow> &rows);

// SHIFTDAY and SHIFTFIG: every employee's entries of one day (in the order
// of their start, SEQ) and each employee's figures of the day.
void createShiftDayTables(db::Database &result);
// Reads the day from the main database and refills both tables; the shown
// employee gets a figures row also without entries. Returns the shown
// employee's figures.
ShiftFigures fillShiftDayTables(db::Database &main, db::Database &result, const QDate &day, const QString &shownEmployee,
                                const QString &lunchCode);

} // namespace dk::shift
