#pragma once

#include "platform/db/Database.h"

#include <QDate>
#include <QString>

namespace dk::bench {

// What the floor of a refresh tick did: the records it read, those that
// matched their rows, and the rows it wrote.
struct FloorCount {
    qint64 records = 0;
    qint64 matched = 0;
    qint64 written = 0;
};

// The floor of a refresh tick, written for speed: the files a tick reads
// (the break codes, the job log, today's day file and the detail files of
// the jobs booked today) are read, and every record is matched against its
// row, found by key in rows read once per file. With write, the rows that
// differ are written as the tick would write them, in one transaction.
FloorCount tickFloor(db::Database &db, const QString &dosDir, const QDate &day, bool write);

// Counts of what a tick fills, to check that two databases came out the
// same: JOBLOG rows and the sum of their description lengths, today's MODA
// rows, and the JOB rows of today's jobs.
QString tickCounts(db::Database &db, const QDate &day);

} // namespace dk::bench
