/*
 * Builds a fixed-width record in memory. The constructors start it from blanks, from a layout, or
 * from existing bytes. put() sends each field by its kind to text(), number() or cut(). Each of
 * those runs its checks first and writes only after they pass, so a refused value throws
 * DosRefusal with the record unchanged. All writes end in bytes(), which pads the record with
 * blanks when a field reaches past its end.
 */
#include "RecordBuilder.h"
#include "DosError.h"
#include "DosFormat.h"

#include "platform/text/Cp1252.h"
#include "platform/text/Numbers.h"

namespace dk::dos {

RecordBuilder::RecordBuilder(int length, const QString &fileName) : m_record(length, ' '), m_file(fileName)
{
}

RecordBuilder::RecordBuilder(const RecordLayout &layout, const QString &fileName) : RecordBuilder(layout.length, fileName)
{
    // The separators and fixed bytes are laid over the blanks here, so the fields set later only
    // need to fill their own spans.
    layoutBytes(layout);
}

RecordBuilder::RecordBuilder(const QByteArray &base, const QString &fileName) : m_record(base), m_file(fileName)
{
}

void RecordBuilder::checkStorable(const QString &value, const QString &label)
{
    // The loaders refuse a control character in a text field as damage.
    for (QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            throw DosRefusal(QStringLiteral("The %1 holds a control character (such as a tab or a line break), which the DOS data files cannot store.")
                                 .arg(label));
    // If the whole value fits the code page, the per-character loop is skipped. That loop runs
    // only to name the first character that does not fit.
    if (dk::text::fitsCp1252(value))
        return;
    for (QChar c : value) {
        if (!dk::text::fitsCp1252(QString(c)))
            throw DosRefusal(QStringLiteral("The %1 \"%2\" holds the character \"%3\", which the DOS data files cannot store.")
                                 .arg(label, value, QString(c)));
    }
}

void RecordBuilder::checkFits(const QString &value, int width, const QString &label, const QString &fileName)
{
    checkStorable(value, label);
    // Width counts QChars, which matches the bytes written once the value is known to fit the
    // single-byte code page.
    if (value.size() > width)
        throw DosRefusal(QStringLiteral("The %1 \"%2\" is longer than the %3 characters that the DOS file %4 holds for it. "
                                        "Shorten it, so that the DOS version keeps the same data.")
                             .arg(label, value)
                             .arg(width)
                             .arg(fileName));
}

void RecordBuilder::checkLine(const QString &value, const QString &label)
{
    // Line breaks are tested before checkStorable so the refusal speaks of a line break. Otherwise
    // CR and LF, being below 0x20, would get the general control-character wording.
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        throw DosRefusal(QStringLiteral("The %1 holds a line break, which the DOS data files cannot store.").arg(label));
    checkStorable(value, label);
}

RecordBuilder &RecordBuilder::text(int offset, int width, const QString &value, const QString &label)
{
    checkFits(value, width, label, m_file);
    return bytes(offset, fixedText(value, width));
}

RecordBuilder &RecordBuilder::number(int offset, int width, const QString &value, const QString &label)
{
    // A longer value passes only if its cut still reads as the same number. "12.50" in width 4
    // keeps "12.5", both 12.5, so it passes. "123" in width 2 keeps "12", so checkFits refuses it.
    if (value.size() > width) {
        const auto whole = text::numberOf(value);
        const auto kept = text::numberOf(value.left(width));
        if (!whole || !kept || *whole != *kept)
            checkFits(value, width, label, m_file);
    }
    // This check is needed because the accepted-cut path above skips checkFits and, with it, the
    // character check.
    checkStorable(value, label);
    return bytes(offset, fixedText(value, width));
}

RecordBuilder &RecordBuilder::cut(int offset, int width, const QString &value, const QString &label)
{
    // No width check here: the layout cuts labels at width, so only the characters are checked.
    checkStorable(value, label);
    return bytes(offset, fixedText(value, width));
}

RecordBuilder &RecordBuilder::bytes(int offset, const QByteArray &raw)
{
    // Example: writing 5 bytes at offset 40 in a 43-byte record appends 2 blanks first.
    if (offset + raw.size() > m_record.size())
        m_record.append(QByteArray(offset + raw.size() - m_record.size(), ' '));
    m_record.replace(offset, raw.size(), raw);
    return *this;
}

RecordBuilder &RecordBuilder::put(const Field &f, const QString &value)
{
    return put(f, value, f.label());
}

RecordBuilder &RecordBuilder::put(const Field &f, const QString &value, const QString &label)
{
    switch (f.kind) {
    case FieldKind::Number:
        return number(f.offset, f.length, value, label);
    case FieldKind::Label:
        return cut(f.offset, f.length, value, label);
    default:
        return text(f.offset, f.length, value, label);
    }
}

RecordBuilder &RecordBuilder::bytes(const Field &f, const QByteArray &raw)
{
    // The length match is only asserted, and Q_ASSERT does nothing in release builds.
    Q_ASSERT(raw.size() == f.length);
    return bytes(f.offset, raw);
}

RecordBuilder &RecordBuilder::layoutBytes(const RecordLayout &layout)
{
    // Fields of every other kind keep whatever bytes they already hold.
    for (const Field &f : layout.fields) {
        if (f.kind == FieldKind::Separator)
            bytes(f.offset, QByteArray(f.length, ' '));
        else if (f.kind == FieldKind::Fixed)
            bytes(f.offset, QByteArray(f.fixed, f.length));
    }
    return *this;
}

} // namespace dk::dos
