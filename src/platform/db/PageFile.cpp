#include "PageFile.h"
#include "../files/FileBytes.h"

#include "StoredText.h"
#include "ValueDigest.h"

#include <QSet>

#include <algorithm>
#include <cstring>

namespace dk::db {

namespace {

quint32 be16(const uchar *p) { return (quint32(p[0]) << 8) | p[1]; }
quint32 be32(const uchar *p) { return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3]; }

// A variable-length integer; false when it runs past end.
bool varint(const uchar *p, const uchar *end, quint64 *value, int *length)
{
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end)
            return false;
        if (i == 8) {
            v = (v << 8) | p[i];
            *value = v;
            *length = 9;
            return true;
        }
        v = (v << 7) | (p[i] & 0x7f);
        if (!(p[i] & 0x80)) {
            *value = v;
            *length = i + 1;
            return true;
        }
    }
    return false;
}

qint64 signedBigEndian(const uchar *p, int bytes)
{
    quint64 v = (p[0] & 0x80) ? ~quint64(0) : 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return qint64(v);
}

} // namespace

bool PageFile::open(const QString &path)
{
    // Mapped through the engine's own descriptor while the engine holds the
    // file (one of ours, closed, would drop the engine's locks on it).
    m_data = nullptr;
    if (!m_map.map(path))
        return false;
    m_size = m_map.size();
    if (m_size < 512)
        return false;
    m_data = m_map.data();
    // A header written over: none of its fields is to be trusted, and the
    // page size is the one at which the file's pages begin as tree pages.
    const bool whole = headerWhole(reinterpret_cast<const char *>(m_data), m_size);
    quint32 size = be16(m_data + 16);
    if (size == 1)
        size = 65536;
    if (!whole || size < 512 || size > 65536 || (size & (size - 1)) != 0)
        size = likelyPageSize();
    m_pageSize = size;
    const quint32 reserved = whole ? m_data[20] : 0;
    m_usable = reserved < m_pageSize - 480 ? m_pageSize - reserved : m_pageSize;
    m_pageCount = quint32(m_size / m_pageSize);
    // Pages past the size the header gives (when it is to be trusted) are no
    // part of the database.
    const quint32 stated = be32(m_data + 28);
    if (whole && stated > 0 && be32(m_data + 92) == be32(m_data + 24) && stated < m_pageCount)
        m_pageCount = stated;
    m_headerWhole = whole;
    m_header = FileHeader();
    if (whole) {
        m_header = FileHeader::read(m_data);
        m_header.pageSize = m_pageSize;
    }
    // The header's byte is one witness of the texts' encoding, the schema's
    // rows (which the engine writes in it) another: where they disagree, the
    // texts the file holds decide.
    m_encodingOverruled.reset();
    if (const std::optional<TextEncoding> texts = schemaEncoding()) {
        if (whole && *texts != m_header.encoding)
            m_encodingOverruled = m_header.encoding;
        m_header.encoding = *texts;
    }
    return m_pageCount > 0;
}

bool PageFile::headerWhole(const char *start, qint64 size)
{
    static const char kText[] = "SQLite format 3"; // with its closing zero byte
    return size >= qint64(sizeof kText) && std::memcmp(start, kText, sizeof kText) == 0;
}

quint32 PageFile::likelyPageSize() const
{
    // Each size is tried over the same stretch of the file: at the true size
    // most places it names start a tree page (a tree page's type, and no more
    // cells than the page holds); at half of it only every other one does;
    // at a multiple of it as large a share, but fewer of them. So the size
    // taken is the one with the most tree pages among those where most
    // places start one; the usual size when there is none.
    const qint64 stretch = std::min<qint64>(m_size, qint64(2) << 20);
    quint32 best = 4096;
    int bestTrees = 0;
    for (quint32 size = 512; size <= 65536; size *= 2) {
        int places = 0, trees = 0;
        for (qint64 at = size; at + size <= stretch; at += size) {
            ++places;
            const uchar *p = m_data + at;
            const bool interior = p[0] == kTableInterior || p[0] == kIndexInterior;
            const bool leaf = p[0] == kTableLeaf || p[0] == kIndexLeaf;
            if ((interior || leaf) && be16(p + 3) <= (size - (interior ? 12 : 8)) / 2)
                ++trees;
        }
        if (places > 0 && trees * 10 >= places * 6 && trees > bestTrees) {
            best = size;
            bestTrees = trees;
        }
    }
    return best;
}

const uchar *PageFile::page(quint32 number) const
{
    if (number == 0 || number > m_pageCount)
        return nullptr;
    return m_data + qint64(number - 1) * m_pageSize;
}

uchar PageFile::type(quint32 number) const
{
    const uchar *p = page(number);
    return p ? p[headerOffset(number)] : 0;
}

// The payload of total bytes that begins at start on the page: its first
// part lies there, up to end; the rest on the overflow pages it names, each
// read only as far as the usable part of a page. A chain that leads past the
// file, ends before the payload does, or comes back to the page or to any
// page already in it is unreadable. The overflow pages go into chain when
// asked for; the bytes into out when asked for.
bool PageFile::payload(quint32 number, const uchar *start, quint64 total, const uchar *end, bool index, QByteArray *out,
                       QVector<quint32> *chain) const
{
    const quint64 usable = m_usable;
    if (total > quint64(m_pageCount) * usable)
        return false;
    const quint64 maxLocal = index ? (usable - 12) * 64 / 255 - 23 : usable - 35;
    const quint64 minLocal = (usable - 12) * 32 / 255 - 23;
    quint64 local = total;
    if (total > maxLocal) {
        const quint64 k = minLocal + (total - minLocal) % (usable - 4);
        local = k <= maxLocal ? k : minLocal;
    }
    if (start > end || local > quint64(end - start))
        return false;
    if (out) {
        out->clear();
        out->append(reinterpret_cast<const char *>(start), qsizetype(local));
    }
    if (chain)
        chain->clear();
    if (local == total)
        return true;
    if (quint64(end - start) - local < 4)
        return false;
    quint32 next = be32(start + local);
    QSet<quint32> visited{number};
    for (quint64 read = local; read < total;) {
        const uchar *o = page(next);
        if (!o || visited.contains(next))
            return false;
        visited << next;
        if (chain)
            *chain << next;
        const quint64 take = std::min<quint64>(usable - 4, total - read);
        if (out)
            out->append(reinterpret_cast<const char *>(o + 4), qsizetype(take));
        read += take;
        next = be32(o);
    }
    return true;
}

bool PageFile::tablePayload(quint32 number, const Cell &cell, qint64 *rowid, QByteArray *out, QVector<quint32> *chain) const
{
    if (!cell.read || !cell.at)
        return false;
    const uchar *end = pageEnd(number);
    quint64 total = 0, key = 0;
    int l1 = 0, l2 = 0;
    if (!varint(cell.at, end, &total, &l1) || !varint(cell.at + l1, end, &key, &l2))
        return false;
    *rowid = qint64(key);
    return payload(number, cell.at + l1 + l2, total, end, false, out, chain);
}

bool PageFile::overflowChain(quint32 number, const Cell &cell, QVector<quint32> *chain) const
{
    chain->clear();
    qint64 rowid = 0;
    return tablePayload(number, cell, &rowid, nullptr, chain);
}

namespace {

// Walks the values of a record: visit(serial type, its bytes, their size)
// for each, in order; false when the record runs off its bytes, or visit
// stops it.
template <typename Visit>
bool walkRecord(const QByteArray &payload, Visit visit)
{
    const auto *p = reinterpret_cast<const uchar *>(payload.constData());
    const uchar *end = p + payload.size();
    quint64 headerSize = 0;
    int l = 0;
    if (!varint(p, end, &headerSize, &l) || headerSize > quint64(payload.size()) || headerSize < quint64(l))
        return false;
    const uchar *types = p + l;
    const uchar *typesEnd = p + headerSize;
    const uchar *body = typesEnd;
    while (types < typesEnd) {
        quint64 t = 0;
        int tl = 0;
        if (!varint(types, typesEnd, &t, &tl))
            return false;
        types += tl;
        quint64 size = 0;
        switch (t) {
        case 0: case 8: case 9: size = 0; break;
        case 1: case 2: case 3: case 4: size = t; break;
        case 5: size = 6; break;
        case 6: case 7: size = 8; break;
        case 10: case 11: return false;
        default: size = (t - 12) / 2; break;
        }
        if (size > quint64(end - body) || !visit(t, body, size))
            return false;
        body += size;
    }
    return true;
}

double realOf(const uchar *body)
{
    const quint64 bits = quint64(signedBigEndian(body, 8));
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The digest of a stored value, as valueDigest gives it for the value read.
quint32 digestOf(quint64 type, const uchar *body, quint64 size)
{
    switch (type) {
    case 0: return digest::ofNull();
    case 8: return digest::ofInteger(0);
    case 9: return digest::ofInteger(1);
    case 1: case 2: case 3: case 4: case 5: case 6: return digest::ofInteger(signedBigEndian(body, int(size)));
    case 7: return digest::ofReal(realOf(body));
    default: {
        const QByteArrayView bytes(reinterpret_cast<const char *>(body), qsizetype(size));
        return type % 2 == 0 ? digest::ofBlob(bytes) : digest::ofText(bytes);
    }
    }
}

} // namespace

std::optional<TextEncoding> PageFile::schemaEncoding() const
{
    // Each row of the schema begins with the kind of thing it makes, a word
    // the engine writes in the file's encoding: the first row of the
    // schema's first leaf that begins with one of those words tells it.
    // None tells it in a file without a schema row, or whose first leaf
    // cannot be read.
    static const char *const kinds[] = {"table", "index", "view", "trigger"};
    quint32 number = 1;
    QSet<quint32> seen;
    while (!seen.contains(number)) {
        seen << number;
        QVector<Cell> list;
        bool leaf = false;
        quint32 right = 0;
        if (!cells(number, false, &list, &leaf, &right))
            break;
        if (!leaf) {
            number = !list.isEmpty() && list.first().read ? list.first().child : right;
            continue;
        }
        for (const Cell &cell : list) {
            qint64 rowid = 0;
            QByteArray payload, kind;
            if (!tablePayload(number, cell, &rowid, &payload, nullptr))
                continue;
            walkRecord(payload, [&](quint64 t, const uchar *body, quint64 size) {
                if (t >= 13 && t % 2 == 1)
                    kind = QByteArray(reinterpret_cast<const char *>(body), qsizetype(size));
                return false;
            });
            for (const TextEncoding e : {TextEncoding::Utf8, TextEncoding::Utf16le, TextEncoding::Utf16be})
                for (const char *k : kinds)
                    if (kind == encodedText(QString::fromLatin1(k), e))
                        return e;
        }
        break;
    }
    return std::nullopt;
}

bool PageFile::decodeRecord(const QByteArray &payload, QVariantList *values) const
{
    values->clear();
    return walkRecord(payload, [&](quint64 t, const uchar *body, quint64 size) {
        switch (t) {
        case 0: values->append(QVariant()); break;
        case 8: values->append(qint64(0)); break;
        case 9: values->append(qint64(1)); break;
        case 1: case 2: case 3: case 4: case 5: case 6:
            values->append(signedBigEndian(body, int(size)));
            break;
        case 7: values->append(realOf(body)); break;
        default:
            // A text is kept as its bytes, in the file's encoding: they need
            // not be valid in it.
            if (t % 2 == 0)
                values->append(QByteArray(reinterpret_cast<const char *>(body), qsizetype(size)));
            else
                values->append(storedText(QByteArray(reinterpret_cast<const char *>(body), qsizetype(size)), m_header.encoding));
            break;
        }
        return true;
    });
}

bool PageFile::cells(quint32 number, bool index, QVector<Cell> *cells, bool *leaf, quint32 *rightChild) const
{
    const uchar *p = page(number);
    if (!p)
        return false;
    const uchar *h = p + headerOffset(number);
    const uchar leafType = index ? kIndexLeaf : kTableLeaf;
    const uchar interiorType = index ? kIndexInterior : kTableInterior;
    if (h[0] != leafType && h[0] != interiorType)
        return false;
    *leaf = h[0] == leafType;
    const int headerSize = *leaf ? 8 : 12;
    const quint32 count = be16(h + 3);
    const uchar *pointers = h + headerSize;
    const uchar *end = pageEnd(number);
    if (pointers > end || 2 * qint64(count) > end - pointers)
        return false;
    if (rightChild)
        *rightChild = *leaf ? 0 : be32(h + 8);
    cells->resize(int(count));
    for (quint32 i = 0; i < count; ++i) {
        Cell &c = (*cells)[int(i)];
        c = Cell();
        const quint32 offset = be16(pointers + 2 * i);
        if (offset < quint32(pointers + 2 * count - p) || offset + 4 > m_usable)
            continue;
        c.at = p + offset;
        quint64 value = 0;
        int length = 0;
        if (!*leaf)
            c.child = be32(c.at);
        const uchar *sizeAt = *leaf ? c.at : c.at + 4;
        if (index) {
            // An index cell's payload size; its key is the record itself.
            if (!varint(sizeAt, end, &value, &length))
                continue;
        } else if (*leaf) {
            quint64 size = 0;
            if (!varint(sizeAt, end, &size, &length) || !varint(sizeAt + length, end, &value, &length))
                continue;
            c.key = qint64(value);
        } else {
            if (!varint(sizeAt, end, &value, &length))
                continue;
            c.key = qint64(value);
        }
        c.read = true;
    }
    return true;
}

bool PageFile::tableRow(quint32 number, const Cell &cell, qint64 *rowid, QVariantList *values) const
{
    QByteArray bytes;
    return tablePayload(number, cell, rowid, &bytes, nullptr) && decodeRecord(bytes, values);
}

bool PageFile::indexPayload(quint32 number, const Cell &cell, bool leaf, QByteArray *out) const
{
    if (!cell.read || !cell.at)
        return false;
    const uchar *end = pageEnd(number);
    const uchar *sizeAt = leaf ? cell.at : cell.at + 4;
    quint64 total = 0;
    int l = 0;
    if (!varint(sizeAt, end, &total, &l))
        return false;
    return payload(number, sizeAt + l, total, end, true, out);
}

bool PageFile::indexEntry(quint32 number, const Cell &cell, bool leaf, QVariantList *values) const
{
    QByteArray bytes;
    return indexPayload(number, cell, leaf, &bytes) && decodeRecord(bytes, values);
}

bool PageFile::indexKeyDigests(quint32 number, const Cell &cell, bool leaf, int keys, quint32 *digests, qint64 *rowid) const
{
    QByteArray bytes;
    if (!indexPayload(number, cell, leaf, &bytes))
        return false;
    int at = 0;
    const bool read = walkRecord(bytes, [&](quint64 t, const uchar *body, quint64 size) {
        if (at < keys) {
            digests[at++] = digestOf(t, body, size);
            return true;
        }
        // The row number, last: a whole number.
        if (at > keys || !((t >= 1 && t <= 6) || t == 8 || t == 9))
            return false;
        *rowid = t == 8 ? 0 : t == 9 ? 1 : signedBigEndian(body, int(size));
        ++at;
        return true;
    });
    return read && at == keys + 1;
}

QVector<quint32> PageFile::freePages() const
{
    QVector<quint32> out;
    if (!m_data || !m_headerWhole)
        return out;
    QVector<bool> seen(int(m_pageCount) + 1, false);
    quint32 trunk = be32(m_data + 32);
    while (const uchar *t = page(trunk)) {
        if (seen[int(trunk)])
            break;
        seen[int(trunk)] = true;
        out << trunk;
        const quint32 leaves = std::min<quint32>(be32(t + 4), (m_usable - 8) / 4);
        for (quint32 i = 0; i < leaves; ++i) {
            const quint32 leaf = be32(t + 8 + 4 * i);
            if (leaf > 0 && leaf <= m_pageCount && !seen[int(leaf)]) {
                seen[int(leaf)] = true;
                out << leaf;
            }
        }
        trunk = be32(t);
    }
    return out;
}

} // namespace dk::db
