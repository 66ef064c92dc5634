#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace dk::db { class Database; }

// The bookings the sample shop's parts write alike.
namespace dk::sample {

// The working day k working days before d (0: d itself, or the last working
// day before it when d is a Saturday or Sunday).
QDate workdaysBack(QDate d, int k);
// The time from in to out as an elapsed text "hh:mm".
QString elapsedText(const QTime &in, const QTime &out);
// A labour line of JOB, and its minutes added to the employee's day in
// EMPL_SUMMARY.
void addJobLine(db::Database &db, const QDate &day, const QString &empl, const QTime &in, const QTime &out, const QString &job,
                const QString &code);
// A material transaction in MODA and its pair of JOB lines (the stock id,
// then the quantity).
void addMaterialBooking(db::Database &db, const QDate &day, const QString &empl, const QTime &at, const QString &job,
                        const QString &stock, double qty);

} // namespace dk::sample
