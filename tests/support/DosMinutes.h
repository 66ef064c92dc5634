#pragma once

#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

namespace dk::test {

// What a DOS folder holds of the employees' minutes, by employee and day
// ("05|2007-08-27"): the records of the minutes files ("<xx><empl>.emp") ...
QMap<QString, double> minutesFileDays(const QString &dosFolder);
// ... and the elapsed minutes of the labour lines of the day files
// ("moda0827.07" in either spelling; a material line, with its quantity,
// books none).
QMap<QString, double> dayFileMinutes(const QString &dosFolder);
// The DOS version's own way with a minutes file, for tests that race it.
// Its look-up of a day: from the last record back, stopping at the first
// earlier day, without a lock; the record's number (from 1), or 0.
qint64 dosVersionFinds(const QByteArray &file, const QDate &day);
// Its booking of minutes on a day, under the lock of the record alone: the
// record it found raised in place (found: a number dosVersionFinds gave
// earlier, the file read then), else a record of the day appended at the end.
void dosVersionBooks(const QString &path, const QDate &day, int minutes, qint64 found);
void dosVersionBooks(const QString &path, const QDate &day, int minutes);
// A minutes record: "070827" and the minutes, as the files hold them.
QByteArray minutesRecordOf(const QDate &day, double minutes);

// Each employee's day on which the two disagree, in words: "05|2007-08-27:
// the day file holds 50 minutes, the minutes file -10". Empty when they agree.
QStringList minutesAgainstDayFiles(const QString &dosFolder);

} // namespace dk::test
