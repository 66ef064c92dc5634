/*
 * Builds one mail header field as a list of pieces. Each piece is either ready bytes or text to be
 * sent as base64 UTF-8 encoded words followed by a suffix. token, text, phrase, parameter and
 * append add pieces in order. toBytes then writes the name and colon and puts one blank before
 * each piece. It starts a new line with CRLF before any piece that would pass 78 columns, and cuts
 * encoded text into words that fit the room left on the line.
 */
#include "MailHeaders.h"

#include <cstring>

namespace dk::shell {

namespace {

// Lines are folded to stay within 78 characters (the limit mail must keep
// is 998); an encoded word is at most 75 characters long.
constexpr int kLineLimit = 78;
constexpr int kWordLimit = 75;
const QByteArray kWordStart("=?UTF-8?B?");
const QByteArray kWordEnd("?=");
const QByteArray kCharsetStart("UTF-8''");
const QByteArray CRLF("\r\n");

// Characters a display name can hold only inside a quoted string.
constexpr const char *kSpecials = "()<>[]:;@\\,.\"";

bool isAsciiPrintable(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    return true;
}

// A byte that may stand as itself in an RFC 2231 value.
bool isAttributeChar(unsigned char c)
{
    // Space, control bytes, bytes from 127 up and these specials are percent-encoded. Example: é,
    // whose UTF-8 bytes are C3 A9, becomes %C3%A9.
    return c > 32 && c < 127 && !std::strchr("*'%()<>@,;:\\\"/[]?=", c);
}

QByteArray percentEncoded(const QByteArray &utf8)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (isAttributeChar(c)) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

QByteArray quotedString(const QString &ascii)
{
    QByteArray q = ascii.toLatin1();
    // Backslashes are doubled before quotes are escaped; the other order would double the
    // backslashes just added. Example: a"b becomes "a\"b".
    q.replace('\\', "\\\\");
    q.replace('"', "\\\"");
    return '"' + q + '"';
}


QString withoutLineBreaks(const QString &value)
{
    QString v = value;
    // A CRLF pair becomes one blank, not two.
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

bool isPlainHeaderText(const QString &text)
{
    // =? could be read as the start of an encoded word.
    return isAsciiPrintable(text) && !text.contains(QLatin1String("=?"));
}

HeaderField &HeaderField::token(const QByteArray &t)
{
    m_pieces << Piece{t, {}};
    return *this;
}

HeaderField &HeaderField::text(const QString &t)
{
    const QString v = withoutLineBreaks(t);
    if (v.isEmpty())
        return *this;
    const QStringList words = v.split(QLatin1Char(' '));
    // A word of 78 characters or more could not fit on a line, so then the whole text is encoded.
    bool plain = isPlainHeaderText(v);
    for (const QString &w : words)
        plain = plain && w.size() < kLineLimit;
    if (!plain) {
        m_pieces << Piece{{}, v};
        return *this;
    }
    // Words one blank apart, so that unfolding gives back every blank.
    for (const QString &w : words)
        token(w.toLatin1());
    return *this;
}

HeaderField &HeaderField::phrase(const QString &name)
{
    const QString v = withoutLineBreaks(name).trimmed();
    if (v.isEmpty())
        return *this;
    if (!isPlainHeaderText(v)) {
        m_pieces << Piece{{}, v};
        return *this;
    }
    bool special = false;
    for (QChar c : v)
        special = special || std::strchr(kSpecials, c.toLatin1());
    // Without specials the words become tokens, so runs of blanks shrink to one. With specials the
    // name becomes one quoted string, or is encoded when that string would not fit on a line.
    if (!special) {
        for (const QString &w : v.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            token(w.toLatin1());
        return *this;
    }
    const QByteArray q = quotedString(v);
    if (q.size() < kLineLimit)
        return token(q);
    m_pieces << Piece{{}, v};
    return *this;
}

HeaderField &HeaderField::append(char c)
{
    if (m_pieces.isEmpty())
        return token(QByteArray(1, c));
    Piece &last = m_pieces.last();
    // A character after an encoded piece goes into its suffix, so it follows the last encoded word
    // instead of being encoded.
    if (last.encode.isEmpty())
        last.bytes += c;
    else
        last.suffix += c;
    return *this;
}

HeaderField &HeaderField::parameter(const QByteArray &attribute, const QString &value)
{
    // The ; sticks to the previous piece, with no blank before it.
    append(';');
    const QString v = withoutLineBreaks(value);
    // Room for the blank before a piece and a ";" after it.
    constexpr int room = kLineLimit - 2;
    if (isAsciiPrintable(v)) {
        const QByteArray plain = attribute + '=' + quotedString(v);
        if (plain.size() <= room)
            return token(plain);
    }
    const QByteArray encoded = percentEncoded(v.toUtf8());
    const QByteArray whole = attribute + "*=" + kCharsetStart + encoded;
    if (whole.size() <= room)
        return token(whole);
    // Numbered sections, never splitting a "%XX".
    qsizetype at = 0;
    for (int n = 0; at < encoded.size(); ++n) {
        // Example: the attribute filename gives a first lead, filename*0*=UTF-8'', of 19 bytes,
        // which leaves 57 encoded bytes for that section. Later leads such as filename*1*= leave
        // 64.
        const QByteArray lead = attribute + '*' + QByteArray::number(n) + "*=" + (n == 0 ? kCharsetStart : QByteArray());
        qsizetype end = qMin(encoded.size(), at + room - lead.size());
        if (end < encoded.size()) {
            if (encoded[end - 1] == '%')
                end -= 1;
            else if (encoded[end - 2] == '%')
                end -= 2;
        }
        if (n > 0)
            append(';');
        token(lead + encoded.mid(at, end - at));
        at = end;
    }
    return *this;
}

QByteArray HeaderField::toBytes() const
{
    QByteArray out = m_name + ':';
    int column = int(out.size());
    bool lineHasPiece = false;
    auto fold = [&] {
        out += CRLF;
        column = 0;
        lineHasPiece = false;
    };
    auto place = [&](const QByteArray &t) {
        // A piece that opens a line is placed even when it is longer than the limit.
        if (lineHasPiece && column + 1 + t.size() > kLineLimit)
            fold();
        out += ' ';
        out += t;
        column += 1 + int(t.size());
        lineHasPiece = true;
    };
    for (const Piece &p : m_pieces) {
        if (p.encode.isEmpty()) {
            place(p.bytes);
            continue;
        }
        // Encoded words hold whole characters; each is sized to the room
        // left on its line.
        const QList<uint> chars = p.encode.toUcs4();
        qsizetype i = 0;
        while (i < chars.size()) {
            const int room = qMin(kWordLimit, kLineLimit - column - 1) - int(p.suffix.size());
            // Base64 turns every 3 bytes into 4 characters. Example: at column 0 with no suffix
            // the room is 75, so up to 45 bytes fit, 72 characters in all. At column 60 the room
            // is 17 and only 3 bytes fit.
            const qsizetype maxBytes = (room - kWordStart.size() - kWordEnd.size()) / 4 * 3;
            QByteArray bytes;
            while (i < chars.size()) {
                const char32_t c = chars[i];
                const QByteArray one = QString::fromUcs4(&c, 1).toUtf8();
                if (bytes.size() + one.size() > maxBytes)
                    break;
                bytes += one;
                ++i;
            }
            // When not even one character fits beside what the line already holds, the line is
            // folded and the word is tried again with the full room.
            if (bytes.isEmpty() && lineHasPiece) {
                fold();
                continue;
            }
            place(kWordStart + bytes.toBase64() + kWordEnd + (i == chars.size() ? p.suffix : QByteArray()));
        }
    }
    return out + CRLF;
}

} // namespace dk::shell
