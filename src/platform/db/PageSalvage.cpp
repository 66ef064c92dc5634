#include "PageSalvage.h"

#include <cstring>

namespace dk::db {

namespace {

// Page types of the file format.
constexpr uchar kIndexInterior = 0x02;
constexpr uchar kTableInterior = 0x05;
constexpr uchar kIndexLeaf = 0x0A;
constexpr uchar kTableLeaf = 0x0D;
constexpr int kMaxDepth = 40;
// The owner of the free list's pages.
constexpr quint32 kFreePage = 0xffffffffu;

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

bool PageSalvage::open(const QString &path)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_size = m_file.size();
    if (m_size < 512)
        return false;
    m_data = m_file.map(0, m_size);
    if (!m_data)
        return false;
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
    m_owner = QVector<quint32>(int(m_pageCount) + 1, 0);
    m_visit = QVector<quint32>(int(m_pageCount) + 1, 0);
    return m_pageCount > 0;
}

bool PageSalvage::headerWhole(const char *start, qint64 size)
{
    static const char kText[] = "SQLite format 3"; // with its closing zero byte
    return size >= qint64(sizeof kText) && std::memcmp(start, kText, sizeof kText) == 0;
}

quint32 PageSalvage::likelyPageSize() const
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

const uchar *PageSalvage::page(quint32 number) const
{
    if (number == 0 || number > m_pageCount)
        return nullptr;
    return m_data + qint64(number - 1) * m_pageSize;
}

bool PageSalvage::cellPayload(quint32 number, const uchar *cell, const uchar *end, QByteArray *payload, qint64 *rowid)
{
    quint64 total = 0, key = 0;
    int l1 = 0, l2 = 0;
    if (!varint(cell, end, &total, &l1) || !varint(cell + l1, end, &key, &l2))
        return false;
    *rowid = qint64(key);
    const quint64 usable = m_usable;
    if (total > quint64(m_pageCount) * usable)
        return false;
    const quint64 maxLocal = usable - 35;
    quint64 local = total;
    if (total > maxLocal) {
        const quint64 minLocal = ((usable - 12) * 32 / 255) - 23;
        const quint64 k = minLocal + ((total - minLocal) % (usable - 4));
        local = k <= maxLocal ? k : minLocal;
    }
    const uchar *start = cell + l1 + l2;
    if (start + local > end)
        return false;
    payload->resize(qsizetype(total));
    std::memcpy(payload->data(), start, size_t(local));
    quint64 have = local;
    if (have < total) {
        if (start + local + 4 > end)
            return false;
        quint32 next = be32(start + local);
        quint32 steps = 0;
        while (have < total) {
            const uchar *o = page(next);
            if (!o || next == number || ++steps > m_pageCount)
                return false;
            const quint64 take = std::min<quint64>(usable - 4, total - have);
            std::memcpy(payload->data() + have, o + 4, size_t(take));
            have += take;
            next = be32(o);
        }
    }
    return true;
}

bool PageSalvage::decodeRecord(const QByteArray &payload, QVariantList *values)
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
    values->clear();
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
        if (body + size > end)
            return false;
        switch (t) {
        case 0: values->append(QVariant()); break;
        case 8: values->append(qint64(0)); break;
        case 9: values->append(qint64(1)); break;
        case 1: case 2: case 3: case 4: case 5: case 6:
            values->append(signedBigEndian(body, int(size)));
            break;
        case 7: {
            const quint64 bits = quint64(signedBigEndian(body, 8));
            double d;
            std::memcpy(&d, &bits, sizeof d);
            values->append(d);
            break;
        }
        default:
            if (t % 2 == 0)
                values->append(QByteArray(reinterpret_cast<const char *>(body), qsizetype(size)));
            else
                values->append(QString::fromUtf8(reinterpret_cast<const char *>(body), qsizetype(size)));
            break;
        }
        body += size;
    }
    return true;
}

// The cells of a table page: for each, its row number (a leaf's row, an
// interior cell's highest row below it) and an interior cell's child. A cell
// whose place or numbers run off the page is not read. False when the page
// is no table page or its cell list runs off it.
bool PageSalvage::readCells(quint32 number, QVector<Cell> *cells, bool *leaf) const
{
    const uchar *p = page(number);
    const uchar *h = p + headerOffset(number);
    if (h[0] != kTableInterior && h[0] != kTableLeaf)
        return false;
    *leaf = h[0] == kTableLeaf;
    const int headerSize = *leaf ? 8 : 12;
    const quint32 count = be16(h + 3);
    const uchar *pointers = h + headerSize;
    const uchar *end = p + m_usable;
    if (pointers + 2 * count > end)
        return false;
    cells->resize(int(count));
    for (quint32 i = 0; i < count; ++i) {
        Cell &c = (*cells)[int(i)];
        const quint32 offset = be16(pointers + 2 * i);
        if (offset < quint32(pointers + 2 * count - p) || offset + 4 > m_usable)
            continue;
        c.at = p + offset;
        quint64 value = 0;
        int length = 0;
        if (*leaf) {
            quint64 size = 0;
            if (!varint(c.at, end, &size, &length) || !varint(c.at + length, end, &value, &length))
                continue;
        } else {
            c.child = be32(c.at);
            if (!varint(c.at + 4, end, &value, &length))
                continue;
        }
        c.key = qint64(value);
        c.read = true;
    }
    return true;
}

void PageSalvage::addGap(Walk &w, qint64 low, qint64 high, int leaves) const
{
    for (Gap &g : w.found.gaps)
        if (g.low == low && g.high == high) {
            g.leaves = g.leaves > 0 && leaves > 0 ? g.leaves + leaves : 0;
            return;
        }
    w.found.gaps.append({low, high, leaves});
}

int PageSalvage::readLeaf(quint32 number, const QVector<Cell> &cells, qint64 low, qint64 high, const RowSink *sink)
{
    int lost = 0;
    const uchar *end = page(number) + m_usable;
    for (const Cell &c : cells) {
        if (!c.read || c.key <= low || c.key > high) {
            ++lost;
            continue;
        }
        if (!sink)
            continue;
        QByteArray payload;
        qint64 rowid = 0;
        QVariantList values;
        if (cellPayload(number, c.at, end, &payload, &rowid) && decodeRecord(payload, &values))
            (*sink)(rowid, values);
        else
            ++lost;
    }
    return lost;
}

// One page of a table tree, reached by a link that says its rows lie above
// low and not above high.
PageSalvage::Link PageSalvage::walk(quint32 number, int depth, qint64 low, qint64 high, Walk &w)
{
    if (!page(number) || depth > kMaxDepth)
        return Link::Broken;
    // A page reached twice, or held by another tree or the free list.
    if (m_visit[int(number)] == m_walk || (m_owner[int(number)] != 0 && m_owner[int(number)] != w.root))
        return Link::Broken;
    QVector<Cell> cells;
    bool leaf = false;
    if (!readCells(number, &cells, &leaf))
        return Link::Broken; // no table page
    // A page none of whose rows lie in the link's range is another part's.
    bool inRange = cells.isEmpty();
    for (const Cell &c : cells)
        inRange = inRange || (c.read && c.key > low && c.key <= high);
    if (!inRange)
        return Link::Broken;
    m_visit[int(number)] = m_walk;
    m_owner[int(number)] = w.root;
    if (leaf) {
        w.found.cellsLost += readLeaf(number, cells, low, high, w.sink);
        return Link::Leaf;
    }
    // Each child holds the rows above the key before it and up to its own.
    struct Broken {
        qint64 low, high;
    };
    QList<Broken> broken;
    bool leavesBelow = false;
    qint64 below = low;
    for (int i = 0; i <= cells.size(); ++i) {
        const bool last = i == cells.size();
        const bool keyed = !last && cells[i].read && cells[i].key > below && cells[i].key <= high;
        qint64 upTo = high;
        if (keyed) {
            upTo = cells[i].key;
        } else if (!last) {
            // A key that cannot be read or is out of order: the child may
            // hold anything up to the next sound key.
            for (int j = i + 1; j < cells.size(); ++j)
                if (cells[j].read && cells[j].key > below && cells[j].key <= high) {
                    upTo = cells[j].key;
                    break;
                }
        }
        const quint32 child = last ? be32(page(number) + headerOffset(number) + 8) : cells[i].child;
        const Link l = last || cells[i].read ? walk(child, depth + 1, below, upTo, w) : Link::Broken;
        if (l == Link::Broken)
            broken.append({below, upTo});
        else
            leavesBelow = leavesBelow || l == Link::Leaf;
        if (keyed)
            below = cells[i].key;
    }
    for (const Broken &b : broken)
        addGap(w, b.low, b.high, leavesBelow ? 1 : 0);
    return Link::Interior;
}

QList<PageSalvage::SchemaEntry> PageSalvage::schema(TreeWalk *found)
{
    QList<SchemaEntry> out;
    const RowSink sink = [&](qint64, const QVariantList &v) {
        if (v.size() < 5)
            return;
        SchemaEntry e;
        e.type = v.at(0).toString();
        e.name = v.at(1).toString();
        e.tableName = v.at(2).toString();
        e.rootPage = quint32(v.at(3).toLongLong());
        e.sql = v.at(4).toString();
        out << e;
    };
    const TreeWalk w = tableTree(1, &sink);
    if (found)
        *found = w;
    return out;
}

PageSalvage::TreeWalk PageSalvage::tableTree(quint32 root, const RowSink *sink)
{
    Walk w;
    w.root = root;
    w.sink = sink;
    ++m_walk;
    if (walk(root, 0, kNoLow, kNoHigh, w) == Link::Broken)
        addGap(w, kNoLow, kNoHigh, 0);
    return w.found;
}

void PageSalvage::markFreeList()
{
    if (!m_data || !m_headerWhole)
        return;
    quint32 trunk = be32(m_data + 32);
    quint32 steps = 0;
    while (const uchar *t = page(trunk)) {
        if (++steps > m_pageCount || m_owner[int(trunk)] != 0)
            break;
        m_owner[int(trunk)] = kFreePage;
        const quint32 leaves = std::min<quint32>(be32(t + 4), (m_usable - 8) / 4);
        for (quint32 i = 0; i < leaves; ++i) {
            const quint32 leaf = be32(t + 8 + 4 * i);
            if (leaf > 0 && leaf <= m_pageCount && m_owner[int(leaf)] == 0)
                m_owner[int(leaf)] = kFreePage;
        }
        trunk = be32(t);
    }
}

QList<quint32> PageSalvage::orphanLeaves() const
{
    QList<quint32> out;
    for (quint32 n = 2; n <= m_pageCount; ++n)
        if (m_owner[int(n)] == 0 && page(n)[0] == kTableLeaf)
            out << n;
    return out;
}

int PageSalvage::leafRows(quint32 number, const RowSink &sink)
{
    QVector<Cell> cells;
    bool leaf = false;
    if (!page(number) || !readCells(number, &cells, &leaf) || !leaf)
        return 0;
    return readLeaf(number, cells, kNoLow, kNoHigh, &sink);
}

} // namespace dk::db
