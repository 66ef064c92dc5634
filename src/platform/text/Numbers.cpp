/*
 * Reads numbers out of text. scanLeadingNumber, one template for UTF-16 and Latin-1, copies the
 * number's ASCII characters into a buffer in the form std::from_chars accepts and converts it;
 * leadingNumber and numberOf build on it. readsAsNumber is a separate whole-text check that
 * numberOf applies before the scan; paddedDigits and keyForm fill codes with zeros, and keyForms
 * lists every form a key can take.
 */
#include "Numbers.h"

#include <charconv>
#include <string>
#include <type_traits>

namespace dk::text {

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// One scan for both kinds of text: the characters are read as UTF-16 code
// units or Latin-1 bytes, and only ASCII ones take part in a number.
template <typename Char>
std::optional<double> scanLeadingNumber(const Char *p, qsizetype n)
{
    const auto at = [&](qsizetype i) { return char16_t(static_cast<std::make_unsigned_t<Char>>(p[i])); };
    qsizetype i = 0;
    while (i < n && isBlank(at(i)))
        ++i;
    std::string buf;
    const auto put = [&](char16_t c) { buf += char(c); };
    // Only a minus is copied, since std::from_chars takes no leading plus.
    if (i < n && (at(i) == u'+' || at(i) == u'-')) {
        if (at(i) == u'-')
            put(u'-');
        ++i;
    }
    bool digits = false;
    // Leading zeros carry no value.
    while (i < n && at(i) == u'0') {
        digits = true;
        ++i;
    }
    while (i < n && isDigit(at(i))) {
        put(at(i++));
        digits = true;
    }
    if (i < n && at(i) == u'.') {
        put(u'.');
        ++i;
        while (i < n && isDigit(at(i))) {
            put(at(i++));
            digits = true;
        }
    }
    if (!digits)
        return std::nullopt;
    // A D exponent is written as e, the only letter from_chars reads; an exponent without digits
    // is dropped, so "1e" reads as 1.
    if (i < n && (at(i) == u'e' || at(i) == u'E' || at(i) == u'd' || at(i) == u'D')) {
        qsizetype j = i + 1;
        std::string exp(1, 'e');
        if (j < n && (at(j) == u'+' || at(j) == u'-'))
            exp += char(at(j++));
        const size_t first = exp.size();
        while (j < n && isDigit(at(j)))
            exp += char(at(j++));
        if (exp.size() > first)
            buf += exp;
    }
    // With leading zeros skipped, a number of zeros alone leaves nothing or just a sign and
    // exponent, as "000" or "-0e5", which from_chars would refuse.
    if (buf.empty() || buf[0] == 'e' || (buf[0] == '-' && (buf.size() == 1 || buf[1] == 'e')))
        return 0.0; // only zeros
    double value = 0.0;
    const auto r = std::from_chars(buf.data(), buf.data() + buf.size(), value);
    // A value out of range, as "1e999", gives nothing.
    if (r.ec != std::errc())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> leadingNumberOf(QStringView text)
{
    return scanLeadingNumber(text.utf16(), text.size());
}

std::optional<double> leadingNumberOf(QByteArrayView text)
{
    return scanLeadingNumber(text.data(), text.size());
}

double leadingNumber(QStringView text)
{
    return leadingNumberOf(text).value_or(0.0);
}

bool readsAsNumber(QStringView text)
{
    qsizetype b = 0, e = text.size();
    // Only spaces are set aside here, not tabs or line breaks as in the scan.
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    if (b < e && (text[b] == u'+' || text[b] == u'-'))
        ++b;
    bool digits = false, point = false;
    for (qsizetype i = b; i < e; ++i) {
        if (isDigit(text[i].unicode()))
            digits = true;
        else if (text[i] == u'.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

std::optional<double> numberOf(QStringView text)
{
    if (!readsAsNumber(text))
        return std::nullopt;
    return leadingNumberOf(text);
}

std::optional<QString> paddedDigits(QStringView text, int width)
{
    QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const QChar c : t) {
        if (!isDigit(c.unicode()))
            return std::nullopt;
    }
    // Zeros are dropped only while the code is wider than width: "000012" at width 4 loses two to
    // become "0012".
    while (t.size() > width && t.startsWith(QLatin1Char('0')))
        t = t.sliced(1);
    if (t.size() > width)
        return std::nullopt;
    return t.toString().rightJustified(width, QLatin1Char('0'));
}

QString keyForm(const QString &text, int width)
{
    if (width <= 0)
        return text;
    const QString t = text.trimmed();
    const bool minus = t.startsWith(QLatin1Char('-'));
    // The minus is set aside so the digits after it are padded, then put back in front: "-5" at
    // width 2 becomes "-05", one character wider than the key.
    const std::optional<QString> digits = paddedDigits(minus ? QStringView(t).sliced(1) : QStringView(t), width);
    if (!digits)
        return text;
    return minus ? QLatin1Char('-') + *digits : *digits;
}

QStringList keyForms(const QString &key, int width)
{
    QString form = keyForm(key, width);
    QStringList forms{form};
    if (paddedDigits(form, width)) {
        // Each shorter form drops one more leading zero and stops at one character: "07" at width
        // 2 adds "7", and a typed " 7 " is added last as given.
        while (form.size() > 1 && form.startsWith(QLatin1Char('0')))
            forms << (form = form.sliced(1));
    }
    if (!forms.contains(key))
        forms << key;
    return forms;
}

} // namespace dk::text
