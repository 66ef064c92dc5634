/*
 * Reads and writes DOS record files whose first record is a header holding the last record's
 * number, acting out the DOS version's locked append and its change of a record in place.
 */
#include "DosCounted.h"
#include "DosRecordLock.h"

#include "dos/files/DosFormat.h"

#include <QFile>

namespace dk::test {

namespace {
// A header that does not parse as a whole number after trimming, including an empty or missing
// one, counts as 0.
qint64 lastOf(const QByteArray &header)
{
    bool ok = false;
    const qint64 last = header.trimmed().toLongLong(&ok);
    return ok ? last : 0;
}
} // namespace

qint64 countedBy(const QString &path, int recordLength)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? lastOf(f.read(recordLength)) : 0;
}

qint64 countedIn(const QByteArray &file, int recordLength)
{
    return lastOf(file.left(recordLength));
}

void dosVersionAppends(const QString &path, int recordLength, const QList<QByteArray> &records)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return;
    const DosRecordLock lock(f, 0, recordLength);
    // The header is read under the lock on record 1. With last 3 and a length of 40, the new
    // records start at byte 120, which is record 4.
    const qint64 last = lastOf(f.read(recordLength));
    f.seek(last * recordLength);
    for (const QByteArray &r : records)
        f.write(r);
    f.seek(0);
    // The header is raised only after the records are written, so it names them only once they are
    // in place.
    f.write(dos::lastRecordHeader(last + records.size(), recordLength));
    f.flush();
}

void dosVersionChanges(const QString &path, int recordLength, qint64 record, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return;
    // Record numbers start at 1, so record 5 with a length of 40 begins at byte 160.
    const DosRecordLock lock(f, (record - 1) * recordLength, recordLength);
    f.seek((record - 1) * recordLength);
    f.write(bytes);
    f.flush();
}

} // namespace dk::test
