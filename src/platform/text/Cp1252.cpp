/*
 * Converts between QString and Windows-1252 bytes through one table of the 32 bytes 0x80 to 0x9F;
 * every other byte equals its code point. byteFor inverts the table by linear search, and toCp1252
 * and fitsCp1252 both rest on it.
 */
#include "Cp1252.h"

namespace dk::text {

namespace {
// 0x80..0x9F; 0 marks the five unused bytes, which map to the C1 control of the same value.
const char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

int byteFor(char16_t c)
{
    // ASCII and Latin-1 code points are their own byte, as 'é' (U+00E9) is 0xE9.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c || (kHigh[i] == 0 && c == 0x80 + i))
            return 0x80 + i;
    return -1;
}
} // namespace

QByteArray toCp1252(const QString &s)
{
    QByteArray out;
    out.reserve(s.size());
    for (QChar ch : s) {
        const int b = byteFor(ch.unicode());
        // Characters are taken one UTF-16 unit at a time, so each half of a surrogate pair becomes
        // its own '?'.
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

QString fromCp1252(const char *data, int size)
{
    QString out;
    out.reserve(size);
    for (int i = 0; i < size; ++i) {
        const unsigned char b = static_cast<unsigned char>(data[i]);
        if (b >= 0x80 && b < 0xA0) {
            const char16_t u = kHigh[b - 0x80];
            out.append(QChar(u ? u : char16_t(b)));
        } else {
            out.append(QChar(char16_t(b)));
        }
    }
    return out;
}

QString fromCp1252(const QByteArray &b)
{
    return fromCp1252(b.constData(), b.size());
}

bool fitsCp1252(const QString &s)
{
    for (QChar ch : s)
        if (byteFor(ch.unicode()) < 0)
            return false;
    return true;
}

QString trimmedToNul(const QString &text)
{
    QString t = text.trimmed();
    const qsizetype nul = t.indexOf(QChar(0));
    if (nul >= 0)
        t.truncate(nul);
    // The second trim removes blanks that stood before the NUL, as "AB \0xy" becomes "AB".
    return t.trimmed();
}

} // namespace dk::text
