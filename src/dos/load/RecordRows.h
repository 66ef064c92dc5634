#pragma once

// The rows the loaders make of the DOS version's records: which records
// count and what each column receives.

#include <QByteArray>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace dk::dosimport {

// JOBLOG columns filled from a JobLogRecord, in the order of the values.
const QStringList &jobLogColumns();
// nullopt when the job number does not read as a number (the record is skipped).
std::optional<QVariantList> jobLogValues(const QByteArray &record);
// Whether the column of that number (in jobLogColumns) holds a number; the
// others hold texts and dates.
bool jobLogNumberColumn(int column);
// The one description the program shows (JOBLOG.DESCRIPTION): the two
// description lines joined by a blank, the first alone when the second is empty.
QString joinedDescription(const QString &desc, const QString &desc2);

// STOCK columns filled from a StockRecord (the 40 of the base layout).
const QStringList &stockColumns();
// nullopt for a stop record: two blanks in RECORD, or a stock number that
// does not read as a number.
std::optional<QVariantList> stockValues(const QByteArray &record);
// A stock file number as the STOCK columns hold it: seven significant
// digits at most, no exponent (0 where one would be needed).
QString stockNumberText(float value);

// SALESMEN columns, in field order.
const QStringList &salesmanColumns();
// nullopt when the id does not read as a number (the record is skipped).
std::optional<QVariantList> salesmanValues(const QByteArray &record);

// PRODUCTID and DESC of a ProductRecord; nullopt when the code is no number.
std::optional<QVariantList> productValues(const QByteArray &record);

} // namespace dk::dosimport
