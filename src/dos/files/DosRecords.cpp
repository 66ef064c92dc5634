/*
 * Reads DOS data files back as fixed-length records. readDosRecords gives nothing for a missing
 * file. Otherwise readDosFile reads the whole file under a shared whole-file lock, and recordsOf
 * cuts the bytes into records. readEmployees decodes records 2 through the count that record 1
 * holds.
 */
#include "DosRecords.h"
#include "DosError.h"
#include "DosFile.h"

namespace dk::dos {

QList<QByteArray> readDosRecords(const QString &folder, const QString &name, int recordLength)
{
    if (!dosFileExists(folder, name))
        return {};
    return readRecordFile(dosPath(folder, name), recordLength);
}

QByteArray readDosFile(const QString &path)
{
    DosFile f(path, DosFile::Mode::ReadOnly);
    DosFile::Lock lock = f.lockWhole(DosFile::LockKind::Shared);
    return f.readAll();
}

QList<QByteArray> readRecordFile(const QString &path, int recordLength)
{
    return recordsOf(readDosFile(path), recordLength);
}

QList<QByteArray> recordsOf(const QByteArray &all, int recordLength)
{
    QList<QByteArray> records;
    records.reserve(all.size() / recordLength);
    // Only whole records are taken: 250 bytes with a record length of 100 give two records, and
    // the last 50 bytes are dropped.
    for (qint64 at = 0; at + recordLength <= all.size(); at += recordLength)
        records << all.mid(at, recordLength);
    return records;
}

QList<EmployeeRecord> readEmployees(const QString &folder)
{
    const QString name = QStringLiteral("Employee.dat");
    return employeesOf(readDosRecords(folder, name, kEmployeeLength), name);
}

QList<EmployeeRecord> employeesOf(const QList<QByteArray> &records, const QString &name)
{
    QList<EmployeeRecord> out;
    if (records.isEmpty())
        return out;
    const auto last = employeeHeaderCount(records.first());
    // With a header of 3 and five records, records 2 and 3 are decoded and records 4 and 5 are
    // passed over. A header of 1 gives no employees.
    if (!last || *last < 1 || *last > records.size())
        throw DosError::damaged(name, QStringLiteral("its first record names record %1 as the last one, but the file holds %2 records")
                                          .arg(last.value_or(0))
                                          .arg(records.size()));
    for (qint64 r = 2; r <= *last; ++r)
        out << decodeEmployeeRecord(records[r - 1], name);
    return out;
}

} // namespace dk::dos
