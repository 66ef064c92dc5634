#pragma once

// The rows the loaders make of the DOS version's records: which records
// count and what each column receives.

#include "RecordChecks.h"

#include <QByteArray>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace dk { struct RecordKey; }

namespace dk::dosimport {

// The key a record's key field holds, in its one form (RecordKeys.h); ""
// for a field that is blank or reads as no number, a record the loaders
// pass over or take by its text. A field that holds a number in another
// form (" 5", "+5", "5.0") is refused (refuseRecord), never read as the
// number it may stand for. shortForm: the file holds keys typed short too,
// as digits followed by blanks ("7 " is 07).
QString keyOfRecord(const RecordKey &key, const QString &field, const RecordAt &at, bool shortForm = false);

// JOBLOG columns filled from a JobLogRecord, in the order of the values.
const QStringList &jobLogColumns();
// The values of record `at` of the job register; nullopt for a record the
// loaders pass over: a blank one, or one whose job field is blank or does
// not read as a number. A record whose fields are not what its layout says
// (a job number that reads as a number but is not eight digits, such as
// "-0001234" or "    1234", a date that is no date, a control character in
// a text) is refused (refuseRecord).
std::optional<QVariantList> jobLogValues(const QByteArray &record, const RecordAt &at);
// Refuses a job register whose first record does not name a record the
// file holds as its last one; else the number of that last record (0 for a
// file without a whole record). Whole records past it are not jobs: what a
// write cut short left there (an added job whose count was not raised, or
// the tail of a removal before the file was shortened).
qint64 checkJobLogFile(const QByteArray &bytes, const QString &file);
// Whether the column of that number (in jobLogColumns) holds a number; the
// others hold texts and dates.
bool jobLogNumberColumn(int column);
// The one description the program shows (JOBLOG.DESCRIPTION): the two
// description lines joined by a blank, the first alone when the second is empty.
QString joinedDescription(const QString &desc, const QString &desc2);

// STOCK columns filled from a StockRecord (the 40 of the base layout).
const QStringList &stockColumns();
// nullopt for a stop record: two blanks in RECORD, or a stock number that
// does not read as a number. Text fields with control characters are refused.
std::optional<QVariantList> stockValues(const QByteArray &record, const RecordAt &at);
// A stock file number as the STOCK columns hold it: seven significant
// digits at most, no exponent (0 where one would be needed).
QString stockNumberText(float value);

// SALESMEN columns, in field order.
const QStringList &salesmanColumns();
// nullopt when the id does not read as a number (the record is skipped).
// Fields with control characters (NUL apart) are refused.
std::optional<QVariantList> salesmanValues(const QByteArray &record, const RecordAt &at);

// PRODUCTID and DESC of a ProductRecord, the code filled out to two digits
// as every store holds it ("07", or "7" an older save wrote); nullopt when
// the code is blank or no number. A code that is a number in another form
// (" 7", "+7") and fields with control characters (NUL apart) are refused.
std::optional<QVariantList> productValues(const QByteArray &record, const RecordAt &at);
// Refuses a product file whose header does not name a record the file
// holds as its last one.
void checkProductFile(const QByteArray &bytes, const QString &file);

// The break code of a line of concur.brk, blanks around it set aside:
// empty, or five to eight characters that form a number; any other line is
// refused.
QString breakCodeOf(const QByteArray &line, const RecordAt &at);

// Refuses an employee record (not the header) that is not what its layout
// says; one with a blank id is passed over by the loaders, unchecked.
void checkEmployeeRecord(const QByteArray &record, const RecordAt &at);

} // namespace dk::dosimport
