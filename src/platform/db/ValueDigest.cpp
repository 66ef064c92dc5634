/*
 * Computes a 32-bit digest of one stored value and decides whether two values are one value.
 * valueDigest checks for Null, then stored text, then the variant's type, and sends each value to
 * one digest function. Each digest mixes a kind tag into the value before folding it to 32 bits.
 * ofReal sends whole reals to ofInteger, so 3.0 and 3 share a digest, which matches sameValue
 * treating them as one value.
 */
#include "ValueDigest.h"

#include "StoredText.h"
#include "Values.h"

#include <cmath>
#include <cstring>

namespace dk::db::digest {

namespace {

// Each kind is mixed into its hash, so a text and a blob with the same bytes, or an integer and a
// non-whole real, get different digests.
enum Kind : quint64 { kNull = 1, kNumber = 2, kReal = 3, kText = 4, kBlob = 5 };

quint32 fold(quint64 h)
{
    // The finaliser of splitmix64: every bit of the input reaches every bit.
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    return quint32(h ^ (h >> 32));
}

quint32 ofBytes(Kind kind, QByteArrayView bytes)
{
    // FNV-1a over the bytes, started from the kind.
    quint64 h = 0xcbf29ce484222325ULL ^ kind;
    for (const char c : bytes) {
        h ^= quint8(c);
        h *= 0x100000001b3ULL;
    }
    // The length is mixed in before folding, along with the bytes.
    return fold(h ^ (quint64(bytes.size()) << 8));
}

} // namespace

quint32 ofNull() { return fold(kNull); }

// The quint64 cast wraps negatives (-1 becomes all ones). Multiplying by the odd constant spreads
// small integers over all 64 bits before the kind is added.
quint32 ofInteger(qint64 v) { return fold(quint64(v) * 0x9e3779b97f4a7c15ULL + kNumber); }

quint32 ofReal(double v)
{
    // The range check keeps the qint64 cast defined. For example, 2.0 goes to ofInteger(2), while
    // 2.5 fails trunc and is hashed by its bit pattern.
    if (std::trunc(v) == v && v >= -9.2e18 && v <= 9.2e18)
        return ofInteger(qint64(v));
    quint64 bits = 0;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof bits);
    return fold(bits * 0x9e3779b97f4a7c15ULL + kReal);
}

quint32 ofText(QByteArrayView bytes) { return ofBytes(kText, bytes); }

quint32 ofBlob(QByteArrayView bytes) { return ofBytes(kBlob, bytes); }

} // namespace dk::db::digest

namespace dk::db {

quint32 valueDigest(const QVariant &v)
{
    if (isNull(v))
        return digest::ofNull();
    if (isStoredText(v))
        return digest::ofText(textBytes(v));
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return digest::ofInteger(v.toLongLong());
    case QMetaType::ULongLong:
        // Values above the qint64 maximum wrap: 2^64-1 digests as -1.
        return digest::ofInteger(qint64(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return digest::ofReal(v.toDouble());
    case QMetaType::QByteArray:
        return digest::ofBlob(v.toByteArray());
    default:
        // Any other type is hashed as text, by its string's UTF-8.
        return digest::ofText(v.toString().toUtf8());
    }
}

namespace {

bool isReal(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

} // namespace

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (isNull(a) || isNull(b))
        return isNull(a) && isNull(b);
    if (isTextValue(a) || isTextValue(b)) {
        if (!isTextValue(a) || !isTextValue(b))
            return false;
        // Compared in the encoding of the one the engine keeps.
        const TextEncoding e = textEncodingOf(isStoredText(a) ? a : b);
        return textBytes(a, e) == textBytes(b, e);
    }
    const bool blobA = a.typeId() == QMetaType::QByteArray, blobB = b.typeId() == QMetaType::QByteArray;
    if (blobA || blobB)
        return blobA && blobB && a.toByteArray() == b.toByteArray();
    if (!isReal(a) && !isReal(b))
        return a.toLongLong() == b.toLongLong();
    if (isReal(a) && isReal(b))
        return a.toDouble() == b.toDouble();
    // A real and a whole number: one only where the real is that very number.
    const double d = isReal(a) ? a.toDouble() : b.toDouble();
    const qint64 i = isReal(a) ? b.toLongLong() : a.toLongLong();
    // The bounds are -2^63 inclusive and 2^63 exclusive, so qint64(d) is defined. For example, 5.0
    // and 5 match, while 5.5 and 5 do not.
    return std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0 && qint64(d) == i;
}

} // namespace dk::db
