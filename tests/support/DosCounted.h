#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace dk::test {

// The DOS version's own way with a file whose first record counts the
// records after it (a job's detail file, the job register), for tests that
// book beside it. The last record its header names (0 without a header),
// of the file at path or of a file's bytes.
qint64 countedBy(const QString &path, int recordLength);
qint64 countedIn(const QByteArray &file, int recordLength);
// Its append: record 1 locked, the records written after the last one the
// header names (over whatever stands there), then the header raised by
// their number.
void dosVersionAppends(const QString &path, int recordLength, const QList<QByteArray> &records);
// Its change of a record in place (record: its number, from 1), under that
// record's lock.
void dosVersionChanges(const QString &path, int recordLength, qint64 record, const QByteArray &bytes);

} // namespace dk::test
