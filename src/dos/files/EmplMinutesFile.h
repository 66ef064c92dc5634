#pragma once

#include "dos/files/RecordLayouts.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace dk::dos {

// The employee's minutes file: one record of the layout emplMinutes per day
// booked, the day as "yymmdd" and the minutes booked on it, in date order.

// The record of a day and its minutes; fileName names the file in a refusal.
QByteArray minutesRecord(const QString &ymd, double minutes, const QString &fileName);
// The day ("yymmdd" read as a number) and the minutes of a record.
double dayOfMinutes(const QByteArray &record);
double minutesIn(const QByteArray &record);

// Moves the employee's minutes of the day by minutes (either way): the
// day's record raised or lowered in place, or a new day's record put in
// where the DOS version's search from the end finds it (after the last
// record for the latest day, else before the later days); read and written
// under one lock of the file, noted in the save's journal as this save's
// minutes. The whole file is read: a file written out of order that holds
// the day where that search does not find it, or twice, is rewritten whole
// in date order with one record a day (a day held twice summed). A record
// that is no day's minutes is a damaged file. Throws DosError or DosRefusal.
void moveEmplMinutes(const QString &folder, const QString &emplId, const QDate &date, int minutes);

} // namespace dk::dos
