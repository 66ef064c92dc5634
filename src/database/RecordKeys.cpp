/*
 * Reads and words the shop's numeric record keys. keyOf passes to text::paddedDigits, and
 * codeKeyOf adds codes made of ASCII letters and digits. keyFormText builds the refusal words
 * around a padded example. keyField sorts a DOS record's key field into Key, Blank, OtherForm or
 * NoNumber.
 */
#include "RecordKeys.h"

#include "platform/text/Numbers.h"

namespace dk {

namespace {
bool isDigit(QChar c)
{
    // Only ASCII 0-9 counts, whereas QChar::isDigit would also take digits of other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// "5 is saved as 05": what a key typed short becomes.
QString example(int width)
{
    return QStringLiteral("5 is saved as %1").arg(QStringLiteral("5").rightJustified(width, QLatin1Char('0')));
}
} // namespace

std::optional<QString> keyOf(const QString &text, int width)
{
    return text::paddedDigits(text, width);
}

std::optional<QString> codeKeyOf(const QString &text, int width)
{
    if (std::optional<QString> key = keyOf(text, width))
        return key;
    const QString t = text.trimmed();
    bool letter = false;
    for (const QChar c : t) {
        const bool asciiLetter = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
        if (!asciiLetter && !isDigit(c))
            return std::nullopt;
        letter = letter || asciiLetter;
    }
    // All-digit text reaching here already failed keyOf (nine digits for width 8, say), so with no
    // letter it is refused.
    if (!letter)
        return std::nullopt;
    return text;
}

QString keyFormText(const QString &caption, int width, bool letters)
{
    if (letters)
        return QStringLiteral("%1 takes digits, up to %2 (%3), or letters and digits (AB, A1).").arg(caption).arg(width).arg(example(width));
    return QStringLiteral("%1 takes digits only, up to %2 (%3).").arg(caption).arg(width).arg(example(width));
}

QString keyFormText(const RecordKey &key, const QString &text, const QString &file, bool letters)
{
    // The words of the boxes, of the key as the file names it.
    QString words = keyFormText(QStringLiteral("The %1 \"%2\"").arg(QString::fromLatin1(key.name), text), key.width, letters);
    // Drops the closing full stop so that the clause naming the file continues the same sentence.
    words.chop(1);
    return words + QStringLiteral(", so the DOS file %1 cannot keep it.").arg(file);
}

KeyField keyField(const QString &field, int width, bool shortForm)
{
    qsizetype digits = 0;
    while (digits < field.size() && isDigit(field[digits]))
        ++digits;
    qsizetype end = digits;
    while (shortForm && end < field.size() && field[end] == QLatin1Char(' '))
        ++end;
    // Width 2 with shortForm: "7 " has one digit and end reaches size 2, so it is Key "07".
    // Without shortForm, end stays 1 and "7 " goes on to the later checks.
    if (digits > 0 && end == field.size() && (digits == width || (shortForm && digits < width)))
        return {KeyField::Key, field.left(digits).rightJustified(width, QLatin1Char('0'))};
    bool blank = true;
    for (const QChar c : field)
        blank = blank && (c == QLatin1Char(' ') || c == QChar(0));
    if (blank)
        return {KeyField::Blank, {}};
    return {text::readsAsNumber(field) ? KeyField::OtherForm : KeyField::NoNumber, {}};
}

QString keyFieldText(const RecordKey &key, const QString &field)
{
    return QStringLiteral("the %1 \"%2\" is not %3 digits, the form the file keeps it in")
        .arg(QString::fromLatin1(key.name), field)
        .arg(key.width);
}

} // namespace dk
