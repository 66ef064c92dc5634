#pragma once

#include <QDate>
#include <QString>

namespace dk::test {

// A time booking cut short by the end of its program, whose take-back the
// next refresh cannot judge: the booking's 60 minutes written into employee
// 07's minutes file (0707.emp, 90 minutes on the day before it) and never noted
// as made, its transaction on the database of dbPath rolled back, its
// journal left; then the DOS version books 7 minutes more on the same day.
// Whether the record still holds the booking's minutes cannot be known, so
// the refresh that takes the booking back leaves the record and tells so.
// dosFolder ends in "/". Returns the words of that notice naming the record.
QString leaveASaveCutShortToJudge(const QString &dbPath, const QString &dosFolder, const QDate &day);

} // namespace dk::test
