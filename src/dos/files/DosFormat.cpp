/*
 * Encodes the fields of the DOS data files and decodes them back: fixed-width Windows-1252 text,
 * zero-padded numbers, job and employee keys, the DOS version's date and time texts, Microsoft
 * Binary Format singles and little-endian 16-bit integers. Record writers build their byte layouts
 * from these pieces, and readers take fields back through fieldText and the from-functions. Values
 * that do not fit are not returned; the functions throw DosRefusal or DosError instead.
 */
#include "DosFormat.h"
#include "DosError.h"

#include "database/JobNumbers.h"
#include "database/RecordKeys.h"
#include "platform/text/Cp1252.h"
#include "platform/text/HoursMinutes.h"
#include "platform/text/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace dk::dos {

QByteArray fixedText(const QString &value, int width)
{
    QByteArray b = dk::text::toCp1252(value);
    // The cut counts bytes after conversion, which is one byte per character in Windows-1252.
    if (b.size() > width)
        b.truncate(width);
    else if (b.size() < width)
        b.append(QByteArray(width - b.size(), ' '));
    return b;
}

QString fieldText(const QByteArray &record, int offset, int width)
{
    // An offset past the record gives empty text. A field that runs past the end is cut to the
    // bytes that are there.
    if (offset >= record.size())
        return QString();
    return dk::text::fromCp1252(record.constData() + offset, int(std::min<qint64>(width, record.size() - offset)));
}

QString zeroPadded(const QString &value, int digits)
{
    const auto n = text::numberOf(value);
    if (!n)
        return value;
    // The value is rounded before padding: "7.6" with 2 digits gives 8, then "08". The sign goes
    // before the zeros, so "-3" gives "-03".
    const double r = std::round(*n);
    // Magnitudes above 1e15 are kept as typed text rather than converted to qlonglong.
    if (std::fabs(r) > 1e15)
        return value;
    const qlonglong v = qlonglong(r);
    const QString d = QString::number(v < 0 ? -v : v).rightJustified(digits, QLatin1Char('0'));
    return v < 0 ? QLatin1Char('-') + d : d;
}

QString employeeIdField(const QString &id)
{
    // When the id is no employee key, the trimmed text is used as it stands.
    return keyOf(id, recordKey::Employee.width).value_or(id.trimmed());
}

QString jobNumberField(const QString &job)
{
    const std::optional<QString> j = typedJobNumber(job);
    if (!j)
        throw DosRefusal(QStringLiteral("\"%1\" is not a job number (at most eight digits), so no DOS file holds it.").arg(job.trimmed()));
    return *j;
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    char buf[400];
    std::to_chars_result r;
    const float f = float(value);
    // A double that is exactly a float is printed with the float's shortest digits. So 0.1f gives
    // "0.1", not the long expansion of its widened double.
    if (std::isfinite(f) && double(f) == value)
        r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
    else
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    QString s = QString::fromLatin1(buf, int(r.ptr - buf));
    // Negative zero would otherwise print as "-0".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

namespace {
// Two digits of a number into text, without a format to parse.
void putTwo(QChar *at, int value)
{
    at[0] = QChar(u'0' + (value / 10) % 10);
    at[1] = QChar(u'0' + value % 10);
}
} // namespace

QString dateText(const QDate &d)
{
    // No date gives empty text; a valid date with a negative year falls back to Qt's own format.
    if (!d.isValid() || d.year() < 0)
        return d.isValid() ? d.toString(QStringLiteral("MM/dd/yy")) : QString();
    // The slashes are prefilled at positions 2 and 5, and the digit pairs fill around them: 27 Aug
    // 2007 gives "08/27/07".
    QString t(8, u'/');
    putTwo(t.data(), d.month());
    putTwo(t.data() + 3, d.day());
    putTwo(t.data() + 6, d.year() % 100);
    return t;
}

int fullYear(int twoDigitYear)
{
    // 49 gives 2049; 50 gives 1950.
    return twoDigitYear + (twoDigitYear < 50 ? 2000 : 1900);
}

QString ymdText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyMMdd")) : QString();
}

QString timeText(const QTime &t)
{
    return text::clockText(t);
}

QString dayFileSuffix(const QDate &d)
{
    // 27 Aug 2007 gives "0827.07", the part of a day file's name after "moda" or "inv".
    return d.toString(QStringLiteral("MMdd.yy"));
}

QString typedTimeField(const QString &typed, const QString &what)
{
    const text::TypedTime t = text::readTypedTime(typed);
    if (!t)
        throw DosError(err::TypeMismatch, QStringLiteral("Type mismatch: the %1 \"%2\" cannot be read as a time: %3").arg(what, typed, t.problem));
    return text::clockText(*t.minutes);
}

QByteArray mbfSingle(float value)
{
    if (!std::isfinite(value))
        throw DosError(err::Overflow, QStringLiteral("Overflow"));
    quint32 bits;
    std::memcpy(&bits, &value, 4);
    const quint32 sign = bits >> 31;
    const quint32 exponent = (bits >> 23) & 0xFF;
    const quint32 mantissa = bits & 0x7FFFFF;
    QByteArray out(4, '\0');
    if (exponent == 0) // zero, and values too small for the format
        return out;
    // The MBF exponent byte is the IEEE exponent plus 2, so the largest finite exponent, 254,
    // cannot fit in a byte.
    if (exponent + 2 > 0xFF)
        throw DosError(err::Overflow, QStringLiteral("Overflow"));
    out[0] = char(mantissa & 0xFF);
    out[1] = char((mantissa >> 8) & 0xFF);
    // The sign moves from bit 31 into the top bit of the third byte, above the mantissa's upper 7
    // bits.
    out[2] = char(((mantissa >> 16) & 0x7F) | (sign << 7));
    out[3] = char(exponent + 2);
    return out;
}

float fromMbfSingle(const char *bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    if (b[3] == 0)
        return 0.0f;
    const quint32 sign = (b[2] >> 7) & 1;
    const quint32 mantissa = quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2] & 0x7F) << 16);
    const int exponent = int(b[3]) - 2;
    // Exponent bytes 1 and 2 would give an IEEE exponent of 0 or less.
    if (exponent <= 0) // below the smallest normal single: read as zero
        return 0.0f;
    const quint32 bits = (sign << 31) | (quint32(exponent) << 23) | mantissa;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

QByteArray int16Bytes(int value)
{
    if (value < -32768 || value > 32767)
        throw DosError(err::Overflow, QStringLiteral("Overflow"));
    // The value is stored as two's complement: -1 gives the bytes FF FF.
    const quint16 u = quint16(qint16(value));
    QByteArray out(2, '\0');
    out[0] = char(u & 0xFF);
    out[1] = char(u >> 8);
    return out;
}

qint16 fromInt16Bytes(const char *bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    return qint16(quint16(b[0]) | (quint16(b[1]) << 8));
}

QByteArray lastRecordHeader(qint64 lastRecord, int recordLength)
{
    // Record 12 with length 20 gives " 12" followed by 17 blanks.
    return fixedText(QStringLiteral(" %1").arg(lastRecord), recordLength);
}

} // namespace dk::dos
