#pragma once

#include "dos/files/RecordLayouts.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace dk::dos {

// The employee's minutes file: one record of the layout emplMinutes per day
// booked, the day as "yymmdd" and the minutes booked on it.

// The record of a day and its minutes; fileName names the file in a refusal.
QByteArray minutesRecord(const QString &ymd, double minutes, const QString &fileName);
// The day ("yymmdd" read as a number) and the minutes of a record.
double dayOfMinutes(const QByteArray &record);
double minutesIn(const QByteArray &record);

// Moves the employee's minutes of the day by minutes (either way): the
// day's record raised or lowered in place, or added at the end; read and
// written under one lock of the file, noted in the save's journal as this
// save's minutes. Throws DosError or DosRefusal.
void moveEmplMinutes(const QString &folder, const QString &emplId, const QDate &date, int minutes);

} // namespace dk::dos
