#pragma once

// Reading the DOS files back, for the loaders that fill the database from
// them. The decoders of the single records are beside their files:
// decodeJobLogRecord (JobRegister.h), decodeStockRecord (StockFile.h),
// decodeEmployeeRecord and decodeSalesmanRecord (EmployeeFile.h),
// decodeProductRecord (ProductFile.h).

#include "dos/files/EmployeeFile.h"
#include "dos/files/JobRegister.h"
#include "dos/files/ProductFile.h"
#include "dos/files/StockFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace dk::dos {

// The whole records of a file of the DOS folder, in order; a partial record
// at the end is left out. A missing file gives no records. The file is read
// under a shared lock, so that no write-back of this program changes it
// meanwhile. Throws DosError for a file that cannot be read or is too large
// to be a DOS data file. Reads in any run mode.
QList<QByteArray> readDosRecords(const QString &folder, const QString &name, int recordLength);
// The same of a file already found at path (a missing one throws DosError).
QList<QByteArray> readRecordFile(const QString &path, int recordLength);
// The whole file at path (a line file), under the same shared lock.
QByteArray readDosFile(const QString &path);
// The whole records of a file's bytes, in order; a partial record at the end is left out.
QList<QByteArray> recordsOf(const QByteArray &bytes, int recordLength);

// "Employee.dat" of the folder as its readers take it: records 2 through the
// number that the header holds. A header naming records the file does not
// hold is a damaged file (DosError).
QList<EmployeeRecord> readEmployees(const QString &folder);
// The same of the file's records already read (fileName names it in errors).
QList<EmployeeRecord> employeesOf(const QList<QByteArray> &records, const QString &fileName = QStringLiteral("Employee.dat"));

} // namespace dk::dos
