#pragma once

#include "dos/files/RecordLayouts.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace dk::dos {

// The employee's minutes file: one record of the layout emplMinutes per day
// booked, the day as "yymmdd" and the minutes booked on it, a new day
// appended at the end. No record ever moves: the DOS version finds a day's
// record without a lock and then writes it in place.

// The record of a day and its minutes; fileName names the file in a refusal.
QByteArray minutesRecord(const QString &ymd, double minutes, const QString &fileName);
// The day ("yymmdd" read as a number) and the minutes of a record.
double dayOfMinutes(const QByteArray &record);
double minutesIn(const QByteArray &record);

// The employee id that names the employee's minutes file: the employee's
// key in its one form (an older save's 5 is 05). Throws DosRefusal for an
// id that is not digits, which names no file.
QString minutesFileKey(const QString &emplId);

// Moves the employee's minutes of the day by minutes (either way), read
// and written under one lock of the file, each record written noted in the
// save's journal as this save's minutes: the day's last record raised or
// lowered in place (a day held twice counts as the sum of its records; what
// its last record does not hold comes off those before it), or a day with
// no record appended at the end. The whole file is read, so that a day is
// found wherever it stands; nothing is ever moved, sorted or merged. A
// record that is no day's minutes is a damaged file. Throws DosError or
// DosRefusal.
void moveEmplMinutes(const QString &folder, const QString &emplId, const QDate &date, int minutes);

} // namespace dk::dos
