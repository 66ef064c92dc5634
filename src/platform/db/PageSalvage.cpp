#include "PageSalvage.h"

#include <algorithm>

namespace dk::db {

namespace {

constexpr int kMaxDepth = 40;
// The owners of pages that are no tree's: the free list's, and those the
// census could give to no tree.
constexpr quint32 kFree = 0xffffffffu;
constexpr quint32 kNoTree = 0xfffffffeu;

// A cell of a page, as one number.
quint64 cellKey(quint32 page, int cell)
{
    return (quint64(page) << 16) | quint64(cell);
}

} // namespace

bool PageSalvage::open(const QString &path)
{
    return m_file.open(path);
}

void PageSalvage::addGap(TreeWalk &w, qint64 low, qint64 high, int leaves) const
{
    for (Gap &g : w.gaps)
        if (g.low == low && g.high == high) {
            g.leaves = g.leaves > 0 && leaves > 0 ? g.leaves + leaves : 0;
            return;
        }
    w.gaps.append({low, high, leaves, 0});
}

// One page of a table tree, reached by a link (from parent; 0 for the root)
// that says its rows lie above low and not above high.
PageSalvage::Link PageSalvage::survey(quint32 number, int depth, qint64 low, qint64 high, quint32 parent, int tree)
{
    TableTree &t = m_tables[size_t(tree)];
    if (number == 0 || number > m_file.pageCount() || depth > kMaxDepth)
        return Link::Broken;
    // Another tree's root, a free page, a page given to no tree, one found
    // to be another tree's, or one this walk already reached.
    const quint32 owner = m_owner[int(number)];
    if ((owner != 0 && owner != t.named.root) || t.refused.contains(number) || m_visit[int(number)] == m_walk)
        return Link::Broken;
    QVector<PageFile::Cell> cells;
    bool leaf = false;
    quint32 right = 0;
    if (!m_file.cells(number, false, &cells, &leaf, &right))
        return Link::Broken; // no table page
    // A page none of whose rows lie in the link's range is another part's.
    bool inRange = cells.isEmpty();
    for (const PageFile::Cell &c : cells)
        inRange = inRange || (c.read && inside(c.key, low, high));
    if (!inRange)
        return Link::Broken;
    m_visit[int(number)] = m_walk;
    const Claim claim{tree, parent, low, high};
    if (m_claim[int(number)].tree < 0)
        m_claim[int(number)] = claim;
    else
        m_moreClaims[number].append(claim);
    if (leaf) {
        t.leaves.append({number, low, high});
        t.found.cells += cells.size();
        for (const PageFile::Cell &c : cells)
            t.found.outOfPlace += c.read && inside(c.key, low, high) ? 0 : 1;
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
        const bool keyed = !last && cells[i].read && inside(cells[i].key, below, high);
        qint64 upTo = high;
        if (keyed) {
            upTo = cells[i].key;
        } else if (!last) {
            // A key that cannot be read or is out of order: the child may
            // hold anything up to the next sound key.
            for (int j = i + 1; j < cells.size(); ++j)
                if (cells[j].read && inside(cells[j].key, below, high)) {
                    upTo = cells[j].key;
                    break;
                }
        }
        const quint32 child = last ? right : cells[i].child;
        const Link l = last || cells[i].read ? survey(child, depth + 1, below, upTo, number, tree) : Link::Broken;
        if (l == Link::Broken)
            broken.append({below, upTo});
        else
            leavesBelow = leavesBelow || l == Link::Leaf;
        if (keyed)
            below = cells[i].key;
    }
    for (const Broken &b : broken)
        addGap(t.found, b.low, b.high, leavesBelow ? 1 : 0);
    return Link::Interior;
}

void PageSalvage::surveyAll()
{
    m_claim.fill(Claim());
    m_moreClaims.clear();
    for (size_t i = 0; i < m_tables.size(); ++i) {
        TableTree &t = m_tables[i];
        t.found = TreeWalk();
        t.leaves.clear();
        ++m_walk;
        if (survey(t.named.root, 0, kNoLow, kNoHigh, 0, int(i)) == Link::Broken)
            addGap(t.found, kNoLow, kNoHigh, 0);
    }
}

// Whether a tree's link to a page is shown broken by the page it should
// lead to: a table page of the same kind (a leaf or not) that no tree holds,
// every row number of which lies in the link's range, and (a leaf) every
// row of which can be the tree's.
bool PageSalvage::explained(const Claim &claim, quint32 page, const QList<quint32> &orphans) const
{
    const TableTree &t = m_tables[size_t(claim.tree)];
    for (const quint32 o : orphans) {
        QVector<PageFile::Cell> cells;
        bool leaf = false;
        if (m_file.type(o) != m_file.type(page) || !m_file.cells(o, false, &cells, &leaf))
            continue;
        bool any = false, within = true;
        for (const PageFile::Cell &c : cells)
            if (c.read) {
                any = true;
                within = within && inside(c.key, claim.low, claim.high);
            }
        if (!any || !within)
            continue;
        if (!leaf || !t.named.fits)
            return true;
        bool fits = true;
        for (const PageFile::Cell &c : cells) {
            qint64 rowid = 0;
            QVariantList values;
            if (m_file.tableRow(o, c, &rowid, &values) && !t.named.fits(values)) {
                fits = false;
                break;
            }
        }
        if (fits)
            return true;
    }
    return false;
}

// Settles the pages two trees named, from the top down (a page below
// another one in dispute waits for it). Returns false when there was none.
bool PageSalvage::resolveDisputes()
{
    if (m_moreClaims.isEmpty())
        return false;
    QList<quint32> orphans;
    for (quint32 n = 2; n <= m_file.pageCount(); ++n)
        if (m_owner[int(n)] == 0 && m_claim[int(n)].tree < 0 && m_file.isTablePage(n))
            orphans << n;
    bool settled = false;
    for (auto it = m_moreClaims.cbegin(); it != m_moreClaims.cend(); ++it) {
        const QList<Claim> claims = QList<Claim>{m_claim[int(it.key())]} + it.value();
        const bool top = std::none_of(claims.begin(), claims.end(), [this](const Claim &c) { return m_moreClaims.contains(c.parent); });
        if (!top)
            continue;
        QList<Claim> standing;
        for (const Claim &c : claims)
            if (!explained(c, it.key(), orphans))
                standing << c;
        if (standing.size() == 1) {
            for (const Claim &c : claims)
                if (c.tree != standing.first().tree)
                    m_tables[size_t(c.tree)].refused.insert(it.key());
        } else {
            m_owner[int(it.key())] = kNoTree;
        }
        settled = true;
    }
    // Disputes that wait on one another: none of their pages is given.
    if (!settled)
        for (auto it = m_moreClaims.cbegin(); it != m_moreClaims.cend(); ++it)
            m_owner[int(it.key())] = kNoTree;
    return true;
}

// The table leaf pages no tree holds: each goes into the gap of the one
// table that can take it whole; one that several tables could take, or
// (the free list known) none, is no table's, and so is a page in dispute.
void PageSalvage::giveOrphans()
{
    for (quint32 n = 2; n <= m_file.pageCount(); ++n) {
        if (m_file.type(n) != PageFile::kTableLeaf || (m_owner[int(n)] != 0 && m_owner[int(n)] != kNoTree))
            continue;
        QVector<PageFile::Cell> cells;
        bool leaf = false;
        if (!m_file.cells(n, false, &cells, &leaf))
            continue;
        if (m_owner[int(n)] == kNoTree) {
            m_rowsOfNoTable += cells.size();
            continue;
        }
        QList<std::pair<qint64, QVariantList>> rows;
        for (const PageFile::Cell &c : cells) {
            qint64 rowid = 0;
            QVariantList values;
            if (m_file.tableRow(n, c, &rowid, &values))
                rows.append({rowid, values});
        }
        // The tables whose gap holds every row number of the page and whose
        // rows they all can be.
        QList<std::pair<int, int>> takers; // table, gap
        for (size_t i = 0; i < m_tables.size() && !rows.isEmpty(); ++i) {
            const TableTree &t = m_tables[i];
            if (!t.named.fits)
                continue;
            for (int g = 0; g < t.found.gaps.size(); ++g) {
                const Gap &gap = t.found.gaps.at(g);
                const bool takes = std::all_of(rows.begin(), rows.end(), [&](const auto &r) {
                    return gap.holds(r.first) && t.named.fits(r.second);
                });
                if (takes) {
                    takers.append({int(i), g});
                    break;
                }
            }
        }
        if (takers.size() == 1) {
            TableTree &t = m_tables[size_t(takers.first().first)];
            Gap &gap = t.found.gaps[takers.first().second];
            ++gap.given;
            ++t.found.given;
            t.found.cells += cells.size();
            t.leaves.append({n, gap.low, gap.high});
            m_owner[int(n)] = t.named.root;
        } else if (!takers.isEmpty() || m_file.headerTrusted()) {
            m_rowsOfNoTable += cells.size();
            m_owner[int(n)] = kNoTree;
        }
    }
}

void PageSalvage::begin(const QList<Tree> &trees)
{
    const int pages = int(m_file.pageCount()) + 1;
    m_owner = QVector<quint32>(pages, 0);
    m_claim = QVector<Claim>(pages);
    m_visit = QVector<quint32>(pages, 0);
    m_tables.clear();
    m_tableOf.clear();
    m_rowsOfNoTable = 0;
    for (const Tree &t : trees) {
        if (t.root == 0 || t.root > m_file.pageCount())
            continue;
        // A page two trees take for their root is neither's.
        m_owner[int(t.root)] = m_owner[int(t.root)] == 0 || m_owner[int(t.root)] == t.root ? t.root : kNoTree;
        if (!t.index && !m_tableOf.contains(t.root)) {
            m_tableOf.insert(t.root, int(m_tables.size()));
            m_tables.push_back({t, {}, {}, {}});
        }
    }
    for (const quint32 p : m_file.freePages())
        if (m_owner[int(p)] == 0)
            m_owner[int(p)] = kFree;
}

void PageSalvage::settle(const QList<Tree> &trees)
{
    begin(trees);
    // Each round refuses a disputed page to all trees but at most one, so
    // the disputes run out.
    do
        surveyAll();
    while (resolveDisputes());
    for (int n = 1; n < m_claim.size(); ++n)
        if (m_claim[n].tree >= 0)
            m_owner[n] = m_tables[size_t(m_claim[n].tree)].named.root;
    giveOrphans();
    m_overflow.clear();
    m_badCells.clear();
    for (size_t i = 0; i < m_tables.size(); ++i)
        for (const Leaf &leaf : m_tables[i].leaves)
            claimOverflow(int(i), leaf);
    settleOverflow();
}

// Records the pages each row of a leaf runs over; a row whose chain cannot
// be read whole is unreadable at once.
void PageSalvage::claimOverflow(int tree, const Leaf &leaf)
{
    QVector<PageFile::Cell> cells;
    bool isLeaf = false;
    if (!m_file.cells(leaf.page, false, &cells, &isLeaf) || !isLeaf)
        return;
    QVector<quint32> chain;
    for (int i = 0; i < cells.size(); ++i) {
        if (!cells[i].read)
            continue;
        if (!m_file.overflowChain(leaf.page, cells[i], &chain)) {
            m_badCells.insert(cellKey(leaf.page, i));
            continue;
        }
        for (const quint32 p : chain)
            m_overflow[p].append({tree, leaf.page, i});
    }
}

// An overflow page is one row's alone: a page two rows run over, or one
// that any tree holds or that is a tree page itself (its first byte, the
// high byte of the next page's number, is 0 in any file of fewer than 2^24
// pages), leaves every row that runs over it unreadable. Each unreadable
// row counts as a cell out of place of its tree.
void PageSalvage::settleOverflow()
{
    const bool smallFile = m_file.pageCount() < 0x1000000u;
    for (auto it = m_overflow.cbegin(); it != m_overflow.cend(); ++it) {
        const quint32 page = it.key();
        const bool shared = it.value().size() > 1 || m_owner.value(int(page)) != 0 || (smallFile && m_file.type(page) != 0);
        if (shared)
            for (const CellAt &c : it.value())
                m_badCells.insert(cellKey(c.page, c.cell));
    }
    for (const quint64 k : m_badCells) {
        const quint32 page = quint32(k >> 16);
        const quint32 owner = m_owner.value(int(page));
        const auto t = m_tableOf.constFind(owner);
        if (t != m_tableOf.cend())
            ++m_tables[size_t(*t)].found.outOfPlace;
    }
}

PageSalvage::TreeWalk PageSalvage::tree(quint32 root) const
{
    const auto it = m_tableOf.constFind(root);
    if (it != m_tableOf.cend())
        return m_tables[size_t(*it)].found;
    TreeWalk none;
    none.gaps.append({kNoLow, kNoHigh, 0, 0});
    return none;
}

// Each cell of a leaf to its sink: a row within the link's range to rows,
// one that lies outside it to spare, one that cannot be read whole (its
// chain among them) to cut. Returns how many were not handed to rows.
int PageSalvage::readLeaf(const Leaf &leaf, const RowSinks &sinks) const
{
    QVector<PageFile::Cell> cells;
    bool isLeaf = false;
    if (!m_file.cells(leaf.page, false, &cells, &isLeaf) || !isLeaf)
        return 0;
    int unhanded = 0;
    for (int i = 0; i < cells.size(); ++i) {
        const PageFile::Cell &c = cells[i];
        qint64 rowid = 0;
        QVariantList values;
        if (!c.read || m_badCells.contains(cellKey(leaf.page, i)) || !m_file.tableRow(leaf.page, c, &rowid, &values)) {
            ++unhanded;
            if (sinks.cut)
                sinks.cut(c.read ? c.key : kNoRowid);
        } else if (inside(c.key, leaf.low, leaf.high)) {
            if (sinks.rows)
                sinks.rows(rowid, values);
        } else {
            ++unhanded;
            if (sinks.spare)
                sinks.spare(rowid, values);
        }
    }
    return unhanded;
}

qint64 PageSalvage::rows(quint32 root, const RowSink &sink) const
{
    const auto it = m_tableOf.constFind(root);
    if (it == m_tableOf.cend())
        return 0;
    qint64 unhanded = 0;
    for (const Leaf &leaf : m_tables[size_t(*it)].leaves)
        unhanded += readLeaf(leaf, {sink, {}, {}});
    return unhanded;
}

void PageSalvage::rows(quint32 root, const RowSinks &sinks) const
{
    const auto it = m_tableOf.constFind(root);
    if (it == m_tableOf.cend())
        return;
    for (const Leaf &leaf : m_tables[size_t(*it)].leaves)
        readLeaf(leaf, sinks);
}

void PageSalvage::noTreeRows(const RowSinks &sinks) const
{
    for (quint32 n = 2; n <= m_file.pageCount(); ++n)
        if (m_owner.value(int(n)) == kNoTree && m_file.type(n) == PageFile::kTableLeaf)
            readLeaf({n, kNoLow, kNoHigh}, {sinks.spare, {}, sinks.cut});
}

int PageSalvage::leafRows(quint32 page, const RowSink &sink) const
{
    return readLeaf({page, kNoLow, kNoHigh}, {sink, {}, {}});
}

QList<PageSalvage::SchemaEntry> PageSalvage::schema(TreeWalk *walk)
{
    QList<SchemaEntry> out;
    begin({Tree{1, false, {}}});
    surveyAll();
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
    rows(1, sink);
    if (walk)
        *walk = tree(1);
    return out;
}

bool PageSalvage::indexWalk(quint32 number, int depth, quint32 root, QVector<quint32> &visit, const EntryReader &read) const
{
    if (number == 0 || number > m_file.pageCount() || depth > kMaxDepth)
        return false;
    const quint32 owner = m_owner.value(int(number));
    if ((owner != 0 && owner != root) || visit[int(number)] || m_overflow.contains(number))
        return false;
    visit[int(number)] = 1;
    QVector<PageFile::Cell> cells;
    bool leaf = false;
    quint32 right = 0;
    if (!m_file.cells(number, true, &cells, &leaf, &right))
        return false;
    for (const PageFile::Cell &c : cells) {
        // An entry of an interior page lies between the ones of the child
        // before it and those after it.
        if (!leaf && !indexWalk(c.child, depth + 1, root, visit, read))
            return false;
        if (!read(number, c, leaf))
            return false;
    }
    return leaf || indexWalk(right, depth + 1, root, visit, read);
}

bool PageSalvage::walkIndex(quint32 root, const EntryReader &read) const
{
    if (root == 0 || m_owner.value(int(root)) != root)
        return false;
    QVector<quint32> visit(int(m_file.pageCount()) + 1, 0);
    return indexWalk(root, 0, root, visit, read);
}

bool PageSalvage::indexEntries(quint32 root, const std::function<void(const QVariantList &entry)> &sink) const
{
    return walkIndex(root, [&](quint32 page, const PageFile::Cell &c, bool leaf) {
        QVariantList values;
        if (!m_file.indexEntry(page, c, leaf, &values) || values.isEmpty())
            return false;
        if (sink)
            sink(values);
        return true;
    });
}

bool PageSalvage::indexKeys(quint32 root, int keys, const std::function<void(qint64 rowid, const quint32 *digests)> &sink) const
{
    std::vector<quint32> digests(size_t(std::max(keys, 1)), 0);
    return walkIndex(root, [&](quint32 page, const PageFile::Cell &c, bool leaf) {
        qint64 rowid = 0;
        if (!m_file.indexKeyDigests(page, c, leaf, keys, digests.data(), &rowid))
            return false;
        sink(rowid, digests.data());
        return true;
    });
}

std::optional<QVector<qint64>> PageSalvage::indexRowids(quint32 root) const
{
    QVector<qint64> rowids;
    bool numbered = true;
    const bool whole = indexEntries(root, [&](const QVariantList &entry) {
        numbered = numbered && entry.last().typeId() == QMetaType::LongLong;
        rowids << entry.last().toLongLong();
    });
    if (!whole || !numbered)
        return std::nullopt;
    std::sort(rowids.begin(), rowids.end());
    return rowids;
}

} // namespace dk::db
