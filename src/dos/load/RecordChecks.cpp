/*
 * Checks raw DOS records field by field before anything is loaded. RecordCheck reads a field's
 * bytes through bytes(), which clips them to the record's end, and tests them against the rule of
 * the field's kind. A field that fails throws a damaged-file DosError through refuseRecord, naming
 * the record and the field. field() picks the check from the layout's kind, fields() runs it over
 * a whole layout, and whole() treats the entire record as one field. checkWholeRecords and
 * checkedHeader compare a file's length with its record length.
 */
#include "RecordChecks.h"
#include "LoadSupport.h"

#include "dos/files/DosError.h"
#include "dos/files/DosFormat.h"
#include "platform/text/HoursMinutes.h"
#include "platform/text/Numbers.h"

namespace dk::dosimport {

namespace {
bool isControl(char c)
{
    const uchar u = uchar(c);
    // Byte 0 is left out because NUL pads some files. Bytes 0x01 to 0x1f and DEL count as control
    // characters.
    return (u > 0 && u < 0x20) || u == 0x7f;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The field without the blanks around it.
QByteArrayView trimmedBlanks(QByteArrayView b)
{
    while (!b.isEmpty() && b.front() == ' ')
        b = b.sliced(1);
    while (!b.isEmpty() && b.back() == ' ')
        b.chop(1);
    return b;
}

bool allDigits(QByteArrayView b)
{
    for (char c : b)
        if (!isDigit(c))
            return false;
    // An empty view is not all digits, so a field of blanks alone passes only where the caller has
    // already let it through as blank.
    return !b.isEmpty();
}
} // namespace

QString RecordAt::name() const
{
    return QStringLiteral("%1 %2").arg(line ? QStringLiteral("line") : QStringLiteral("record")).arg(number);
}

void refuseRecord(const RecordAt &at, const QString &what)
{
    throw dos::DosError::damaged(at.file, QStringLiteral("%1: %2").arg(at.name(), what));
}

bool isBlank(QByteArrayView bytes)
{
    for (char c : bytes)
        if (c != ' ' && c != '\0')
            return false;
    return true;
}

QByteArrayView RecordCheck::bytes(int offset, int width) const
{
    // A field starting at or past the end reads as empty, which the checks treat as blank. One
    // running past the end is clipped: offset 8 and width 6 on a 10-byte record give bytes 8 and
    // 9.
    if (offset >= m_record.size())
        return {};
    return QByteArrayView(m_record).sliced(offset, std::min<qsizetype>(width, m_record.size() - offset));
}

QString RecordCheck::shown(int offset, int width) const
{
    return trimBlanks(dosimport::field(m_record, offset, width));
}

RecordCheck &RecordCheck::fields(const dos::RecordLayout &layout)
{
    for (const dos::Field &f : layout.fields)
        field(f);
    return *this;
}

RecordCheck &RecordCheck::field(const dos::Field &f)
{
    using dos::FieldKind;
    switch (f.kind) {
    case FieldKind::Text:
    case FieldKind::Label:
    case FieldKind::Filler:
        return text(f.offset, f.length, f.label());
    case FieldKind::Number:
        return number(f.offset, f.length, f.label());
    case FieldKind::Digits:
        return digits(f.offset, f.length, f.label());
    case FieldKind::Date:
        return date(f.offset, f.length, f.label());
    case FieldKind::Time:
        return time(f.offset, f.length, f.label());
    case FieldKind::Duration:
        return duration(f.offset, f.length, f.label());
    case FieldKind::Separator:
        return blank(f.offset, f.length, f.label());
    case FieldKind::Key:
    case FieldKind::Fixed:
    case FieldKind::Single:
    case FieldKind::Int16:
        // Key, Fixed and the binary kinds pass unchecked. The return after the switch covers a
        // value outside the enumeration.
        return *this;
    }
    return *this;
}

RecordCheck &RecordCheck::whole(const dos::Field &f)
{
    return field({0, int(m_record.size()), f.kind, f.name, f.fixed});
}

RecordCheck &RecordCheck::text(int offset, int width, const QString &what)
{
    const QByteArrayView b = bytes(offset, width);
    for (qsizetype i = 0; i < b.size(); ++i)
        if (isControl(b[i]))
            refuseRecord(m_at, QStringLiteral("the %1 holds a control character (byte %2)").arg(what).arg(int(uchar(b[i]))));
    return *this;
}

RecordCheck &RecordCheck::number(int offset, int width, const QString &what)
{
    if (!isBlank(bytes(offset, width)) && !text::readsAsNumber(dosimport::field(m_record, offset, width)))
        refuseRecord(m_at, QStringLiteral("the %1 \"%2\" is not a number").arg(what, shown(offset, width)));
    return *this;
}

RecordCheck &RecordCheck::digits(int offset, int width, const QString &what)
{
    const QByteArrayView b = bytes(offset, width);
    // Blanks around the digits are set aside, but a blank or NUL between or after them refuses the
    // record: " 12 " passes and "1 2" does not.
    if (!isBlank(b) && !allDigits(trimmedBlanks(b)))
        refuseRecord(m_at, QStringLiteral("the %1 \"%2\" is not a number of digits").arg(what, shown(offset, width)));
    return *this;
}

RecordCheck &RecordCheck::date(int offset, int width, const QString &what)
{
    const QByteArrayView b = bytes(offset, width);
    // "  /  /  " and "00/00/00" are no date and pass. Any other digit sends the whole field
    // through dosDate.
    bool noDate = true; // blanks, slashes and zeros: the forms of no date
    for (char c : b)
        noDate = noDate && (c == ' ' || c == '\0' || c == '/' || c == '0');
    if (!noDate && !dosDate(dosimport::field(m_record, offset, width)))
        refuseRecord(m_at, QStringLiteral("the %1 \"%2\" is not a date").arg(what, shown(offset, width)));
    return *this;
}

RecordCheck &RecordCheck::time(int offset, int width, const QString &what)
{
    // Blanks alone are no time; anything else (NUL bytes too) is read as
    // strictly as a typed time, so that a damaged field is found.
    if (shown(offset, width).isEmpty())
        return *this;
    if (!text::readTypedTime(shown(offset, width)))
        refuseRecord(m_at, QStringLiteral("the %1 \"%2\" is not a time of day").arg(what, shown(offset, width)));
    return *this;
}

RecordCheck &RecordCheck::duration(int offset, int width, const QString &what)
{
    const QByteArrayView b = trimmedBlanks(bytes(offset, width));
    if (isBlank(b))
        return *this;
    const qsizetype colon = b.indexOf(':');
    // For example, " 7:30" trims to "7:30": the colon is at 1, with one digit before it and two
    // after, so it passes. "123:45" (colon at 3) and "7:5" are refused.
    const bool hoursAndMinutes = colon >= 1 && colon <= 2 && allDigits(b.first(colon)) && b.size() - colon - 1 == 2 && allDigits(b.sliced(colon + 1));
    if (!hoursAndMinutes)
        refuseRecord(m_at, QStringLiteral("the %1 \"%2\" is not hours and minutes").arg(what, shown(offset, width)));
    return *this;
}

RecordCheck &RecordCheck::blank(int offset, int width, const QString &what)
{
    // Unlike isBlank, this check refuses a NUL byte.
    for (char c : bytes(offset, width))
        if (c != ' ')
            refuseRecord(m_at, QStringLiteral("the %1 is not where the layout puts it").arg(what));
    return *this;
}

void checkWholeRecords(const QByteArray &bytes, int recordLength, const QString &file)
{
    // With 250 bytes and 100-byte records, whole is 200, and the 50-byte tail is reported as
    // record 3 cut short.
    const qsizetype whole = bytes.size() / recordLength * recordLength;
    const QByteArrayView tail = QByteArrayView(bytes).sliced(whole);
    // Passes with an empty tail, a line break, the end-of-file mark, or a line break followed by
    // the mark.
    if (tail.isEmpty() || tail == "\r\n" || tail == "\x1a" || tail == "\r\n\x1a")
        return;
    throw dos::DosError::damaged(file, QStringLiteral("record %1 is cut short: it holds %2 of its %3 bytes")
                                           .arg(whole / recordLength + 1)
                                           .arg(tail.size())
                                           .arg(recordLength));
}

qint64 checkedHeader(const QByteArray &bytes, int recordLength, const dos::HeaderCodec &codec, const QString &file)
{
    // In a file shorter than one record, any bytes other than a line break or end-of-file mark are
    // reported as a cut-short record before the header is read.
    if (bytes.size() < recordLength)
        checkWholeRecords(bytes, recordLength, file);
    return dos::checkedLastRecord(bytes, recordLength, codec, file);
}

} // namespace dk::dosimport
