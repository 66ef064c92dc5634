#pragma once

#include <QByteArrayView>
#include <QVariant>
#include <QtGlobal>

namespace dk::db {

// A short digest of one stored value, the same for values the engine holds
// as equal under a binary comparison: the same text (its bytes in the
// file's encoding; a QString's UTF-8), the same blob, the same number (a
// real without a fraction is the integer it equals: the engine may store it
// so), or Null. Two different values share a digest only by chance, about
// once in four billion.
namespace digest {
quint32 ofNull();
quint32 ofInteger(qint64 v);
quint32 ofReal(double v);
quint32 ofText(QByteArrayView bytes);
quint32 ofBlob(QByteArrayView bytes);
} // namespace digest

// The digest of a value as the program holds it (a row read through a query
// or from a file's pages).
quint32 valueDigest(const QVariant &v);
// Whether two values are one value under the engine's binary comparison,
// compared whole, not by digest: the same text bytes (in the encoding of
// the one the engine keeps), the same blob bytes, the same number (a whole
// real and the integer it equals are one), or both Null.
bool sameValue(const QVariant &a, const QVariant &b);

} // namespace dk::db
