#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

namespace dk::dos {

// Field encodings of the DOS data files.

// Text left-justified and padded with blanks to width, cut at width;
// Windows-1252, one byte per character.
QByteArray fixedText(const QString &value, int width);
// Bytes of a field read back as text (Windows-1252).
QString fieldText(const QByteArray &record, int offset, int width);

// The value with zero-padded digits, as the format "00" / "0000" writes it:
// a text that reads as a number (text::numberOf) is rounded to a whole number and padded to
// digits; any other text is kept as it is. Not for job numbers: they take
// jobNumberField.
QString zeroPadded(const QString &value, int digits);
// An employee id as a line of the DOS files (a job's detail file, a day
// file) holds it: the employee's key in its one form ("7" is 07), or a
// text that is no key as it stands (trimmed), never read as the number it
// may stand for ("+7" stays "+7").
QString employeeIdField(const QString &id);
// A job number as the DOS files hold it (typedJobNumber: "1234" gives
// "00001234"); throws DosRefusal when the text is not a job number, which
// no file is named or keyed by.
QString jobNumberField(const QString &job);
// Plain decimal text of a number: point as separator, no blanks, no
// exponent, no trailing zeros (1250, 12.5, 0.25). A value that is exactly a
// single-precision number is written with the digits of that precision.
QString numberText(double value);

QString dateText(const QDate &d);       // "mm/dd/yy", empty for no date
// The year a two-digit year of the DOS files stands for: below 50 in this
// century, from 50 in the last.
int fullYear(int twoDigitYear);
QString ymdText(const QDate &d);        // "yymmdd"
QString timeText(const QTime &t);       // "hh:nn", empty for no time (text::clockText)
QString dayFileSuffix(const QDate &d);  // "mmdd.yy"
// A time typed on a labour line ("07:30"), as text::readTypedTime reads it,
// in its "hh:nn" field text; throws DosError (type mismatch) naming `what`
// and the reason when the text is no time of day.
QString typedTimeField(const QString &typed, const QString &what);

// Microsoft Binary Format single, 4 bytes, least significant first. Throws
// DosError (overflow) for values beyond its range; infinities and NaN too.
QByteArray mbfSingle(float value);
float fromMbfSingle(const char *bytes);
// 16-bit signed integer, least significant byte first.
QByteArray int16Bytes(int value);
qint16 fromInt16Bytes(const char *bytes);

// The "LastRecordHeader": a blank and the number of the last record,
// padded to the record length.
QByteArray lastRecordHeader(qint64 lastRecord, int recordLength);

} // namespace dk::dos
