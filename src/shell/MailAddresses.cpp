/*
 * Turns a typed recipients text into MailRecipient entries. entries splits the text at commas and
 * semicolons outside quotes, blank entries are dropped, and parseEntry reads each of the rest.
 * parseEntry refuses control characters first, then looks for angle brackets outside quotes. With
 * no brackets, every blank-separated word matching isAddress is taken; with one pair ending the
 * entry, the name before it and the address inside are taken. Sender addresses get only the
 * narrower envelope check.
 */
#include "MailAddresses.h"

#include <QRegularExpression>

namespace dk::shell {

namespace {

const QString kHowToWrite = QStringLiteral("Write each one as name@example.com or Name <name@example.com>, separated by commas.");

bool isControl(QChar c)
{
    // 127 is DEL; line breaks and tabs fall below 32.
    return c.unicode() < 32 || c.unicode() == 127;
}

bool hasControl(const QString &text)
{
    for (QChar c : text)
        if (isControl(c))
            return true;
    return false;
}

// The text as a message can show it: control characters as blanks.
QString shown(const QString &text)
{
    // Blanks keep a quoted entry on one line of the message.
    QString s = text;
    for (QChar &c : s)
        if (isControl(c))
            c = QLatin1Char(' ');
    return s;
}

bool isAddress(const QString &text)
{
    static const QRegularExpression address(
        QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    return address.match(text).hasMatch();
}

QString unsafeText(const QString &what, const QString &text)
{
    return QStringLiteral("The %1 \"%2\" cannot be used: an e-mail address may not hold a line break, a control character or "
                          "an angle bracket (< >).")
        .arg(what, shown(text));
}

// Splits at commas and semicolons outside double quotes.
QStringList entries(const QString &text)
{
    QStringList out;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash inside quotes copies the next character along with it, so an escaped quote
        // neither ends the quotes nor lets a comma split. Example: "Doe, J" <j@x>, k@y gives two
        // entries.
        if (quoted && c == QLatin1Char('\\') && i + 1 < text.size()) {
            current += c;
            current += text[++i];
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && (c == QLatin1Char(',') || c == QLatin1Char(';'))) {
            out << current;
            current.clear();
            continue;
        }
        current += c;
    }
    out << current;
    return out;
}

QString unquoted(const QString &name)
{
    if (name.size() < 2 || !name.startsWith(QLatin1Char('"')) || !name.endsWith(QLatin1Char('"')))
        return name;
    QString out;
    // A backslash drops out and the character after it stays. A backslash just before the closing
    // quote is kept as it is.
    for (qsizetype i = 1; i + 1 < name.size(); ++i) {
        if (name[i] == QLatin1Char('\\') && i + 2 < name.size())
            ++i;
        out += name[i];
    }
    return out;
}

void takeAddress(MailRecipient &r, const QString &word)
{
    // Only the first fault is kept, and a word without @ is passed over with no fault.
    if (isAddress(word))
        r.addresses << word;
    else if (word.contains(QLatin1Char('@')) && r.fault.isEmpty())
        r.fault = QStringLiteral("The recipient \"%1\" is not an e-mail address. ").arg(r.typed) + kHowToWrite;
}

MailRecipient parseEntry(const QString &entry)
{
    MailRecipient r;
    r.typed = entry.trimmed();
    if (hasControl(r.typed)) {
        r.fault = unsafeText(QStringLiteral("recipient"), r.typed) + ' ' + kHowToWrite;
        return r;
    }
    // Angle brackets outside quotes: none, or one pair ending the entry.
    qsizetype open = -1, close = -1;
    int brackets = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < r.typed.size(); ++i) {
        const QChar c = r.typed[i];
        if (quoted && c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char('<')) {
            ++brackets;
            open = i;
        } else if (!quoted && c == QLatin1Char('>')) {
            ++brackets;
            close = i;
        }
    }
    if (brackets == 0) {
        for (const QString &word : r.typed.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            takeAddress(r, word);
        return r;
    }
    // Example: Ann <a@b> has its < at 4 and its > at 8, the last of 9 characters, so it passes.
    // <a@b> x fails because > does not end the entry.
    if (brackets != 2 || open < 0 || close != r.typed.size() - 1 || open > close) {
        r.fault = unsafeText(QStringLiteral("recipient"), r.typed) + ' ' + kHowToWrite;
        return r;
    }
    r.bracketed = true;
    r.name = unquoted(r.typed.left(open).trimmed());
    const QString inside = r.typed.mid(open + 1, close - open - 1).trimmed();
    // A quote is checked for here because a quoted word without @ would otherwise be passed over
    // silently.
    if (inside.contains(QLatin1Char('"')))
        r.fault = QStringLiteral("The recipient \"%1\" is not an e-mail address. ").arg(r.typed) + kHowToWrite;
    else
        takeAddress(r, inside);
    return r;
}

} // namespace

QList<MailRecipient> parseRecipients(const QString &text)
{
    QList<MailRecipient> out;
    for (const QString &e : entries(text))
        if (!e.trimmed().isEmpty())
            out << parseEntry(e);
    return out;
}

bool isSafeEnvelopeAddress(const QString &address)
{
    return !hasControl(address) && !address.contains(QLatin1Char('<')) && !address.contains(QLatin1Char('>'));
}

QString senderAddressFault(const QString &address)
{
    if (isSafeEnvelopeAddress(address))
        return {};
    return unsafeText(QStringLiteral("sender address"), address)
         + QStringLiteral(" Correct the setting Dravick/EMail/SenderAddress.");
}

} // namespace dk::shell
