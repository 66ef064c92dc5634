#pragma once

#include "PageFile.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace dk::db {

// Reads a damaged database file page by page, without the engine, and
// settles which tree holds each of its pages: the one place that decides
// where a page belongs. Used by the repair when the engine cannot be
// trusted to read a table whole.
//
// The census (settle) takes the file's trees as its schema names them and
// holds to these rules:
// - a tree's root page is that tree's own, and a page of the free list (when
//   the header can be trusted to name it) is no tree's;
// - a table tree's link leads to a page of its own only when that page is a
//   table page, not reached before by this tree, whose row numbers lie
//   (some of them) in the range the link gives; any other link is broken,
//   and the rows it should lead to are a gap of the tree;
// - a page that two trees' links name goes to the one whose claim the file
//   bears out: a tree whose own page for that link is found among the pages
//   no tree holds (its row numbers in the link's range, its rows the
//   table's) has a broken link, not a claim; when that leaves one tree, the
//   page is its own, and when it leaves none or several, the page is no
//   tree's and its rows are counted as no table's;
// - a table leaf page no tree holds goes into the gap of the one table
//   whose gap holds all its row numbers and whose rows they can be; when no
//   table's gap, or more than one, can take it, its rows are counted as no
//   table's (unless the free list is not known: such a page is then taken
//   for one of the free list's, whose old contents are no rows);
// - the overflow pages of a row (the rest of a long text) are the row's:
//   a chain that cannot be read whole, or that runs through a page another
//   row or any tree holds, leaves that row and every other one it meets
//   there unreadable, and the tree damaged.
// Rows of one table never go to another: a page either holds rows of the
// tree it is given to, or it is given to none.
class PageSalvage {
public:
    struct SchemaEntry {
        QString type; // "table", "index", ...
        QString name;
        QString tableName;
        quint32 rootPage = 0;
        QString sql;
    };
    using RowSink = std::function<void(qint64 rowid, const QVariantList &values)>;
    using RowFit = std::function<bool(const QVariantList &values)>;

    static constexpr qint64 kNoLow = std::numeric_limits<qint64>::min();
    static constexpr qint64 kNoHigh = std::numeric_limits<qint64>::max();
    // Whether a row number lies above low and not above high; kNoLow is no
    // bound at all, so that the lowest row number, -2^63, lies above it.
    static constexpr bool inside(qint64 rowid, qint64 low, qint64 high) { return (low == kNoLow || rowid > low) && rowid <= high; }
    // The row number of a cell that cannot be read even that far.
    static constexpr qint64 kNoRowid = std::numeric_limits<qint64>::min();

    // Where each cell of a table's pages goes when they are read.
    struct RowSinks {
        RowSink rows;  // the rows that are the tree's
        RowSink spare; // rows that can be read whole but lie outside their link's range
        std::function<void(qint64 rowid)> cut; // rows that cannot be read whole (kNoRowid when not even their number)
    };

    // A tree of the file, as its schema names it.
    struct Tree {
        quint32 root = 0;
        bool index = false; // an index: its pages are its own, it holds no rows
        RowFit fits;        // a table: whether a row found elsewhere can be one of its rows
    };
    // The rows a broken link of a table tree leads no more to: those whose
    // row number is above low and not above high.
    struct Gap {
        qint64 low = kNoLow;
        qint64 high = kNoHigh;
        int leaves = 0; // how many leaf pages the links led to; 0 when not known (the pages above leaves)
        int given = 0;  // pages no tree held, given to the gap
        bool holds(qint64 rowid) const { return inside(rowid, low, high); }
    };
    // What the census settled of one table tree.
    struct TreeWalk {
        QList<Gap> gaps;
        qint64 cells = 0;   // cells of its pages, its own and those given to it: the rows the file holds for it
        int given = 0;      // pages given to it
        int outOfPlace = 0; // cells of its pages that could not be read or lie outside their link's range
        bool damaged() const { return !gaps.isEmpty() || given > 0 || outOfPlace > 0; }
    };

    // False when the file is not there or too short to hold a database page.
    bool open(const QString &path);
    static bool headerWhole(const char *start, qint64 size) { return PageFile::headerWhole(start, size); }
    // What the file's header holds of the file itself (PageFile::header):
    // its page size 0 when the header cannot be trusted.
    const FileHeader &header() const { return m_file.header(); }
    // The encoding the header's byte names for the texts when the texts are
    // in another (PageFile::encodingOverruled): the engine, which reads them
    // in the header's, is then no reader of this file.
    std::optional<TextEncoding> encodingOverruled() const { return m_file.encodingOverruled(); }

    // The schema as far as the first page's tree can be read (before, and
    // apart from, the census); walk tells what that read met.
    QList<SchemaEntry> schema(TreeWalk *walk = nullptr);

    // The census of the whole file over these trees (the schema's own,
    // page 1, among them), by the rules above. Settled once; what follows
    // asks it.
    void settle(const QList<Tree> &trees);
    // What the census settled of a table tree.
    TreeWalk tree(quint32 root) const;
    // Hands each row of a table tree's pages, its own and those given to
    // it, to sink; returns how many of their cells could not be handed.
    qint64 rows(quint32 root, const RowSink &sink) const;
    // Each cell of a table tree's pages, its own and those given to it, to
    // the sink it belongs to.
    void rows(quint32 root, const RowSinks &sinks) const;
    // Rows on table pages that the census gave to no tree.
    qint64 rowsOfNoTable() const { return m_rowsOfNoTable; }
    // Each cell of the table pages the census gave to no tree: a row that
    // can be read whole to sinks.spare, any other to sinks.cut.
    void noTreeRows(const RowSinks &sinks) const;
    // The row numbers an index tree holds, in order, when every page and
    // entry of the tree can be read and no other tree holds its pages;
    // nothing otherwise.
    std::optional<QVector<qint64>> indexRowids(quint32 root) const;
    // Hands each entry of an index tree (its values, the row number last)
    // to sink, in the index's order; false when a page or an entry of the
    // tree cannot be read or another tree or a row holds one of its pages
    // (sink may have had some of its entries then).
    bool indexEntries(quint32 root, const std::function<void(const QVariantList &entry)> &sink) const;
    // The same for an index of a table with row numbers, each entry as the
    // digests of its keys values (valueDigest) and its row number; false
    // too when an entry is not of that shape.
    bool indexKeys(quint32 root, int keys, const std::function<void(qint64 rowid, const quint32 *digests)> &sink) const;

    // The rows of one table leaf page; returns how many of its cells could
    // not be read.
    int leafRows(quint32 page, const RowSink &sink) const;

private:
    enum class Link { Leaf, Interior, Broken };
    // A leaf of a tree and the range of row numbers the link to it gives.
    struct Leaf {
        quint32 page = 0;
        qint64 low = kNoLow, high = kNoHigh;
    };
    // A table tree's link to a page.
    struct Claim {
        int tree = -1;
        quint32 parent = 0;
        qint64 low = kNoLow, high = kNoHigh;
    };
    struct TableTree {
        Tree named; // the tree as the schema names it
        QSet<quint32> refused; // pages the census found not to be this tree's
        TreeWalk found;
        QList<Leaf> leaves; // its own, then those given to it
    };

    void begin(const QList<Tree> &trees);
    Link survey(quint32 number, int depth, qint64 low, qint64 high, quint32 parent, int tree);
    void surveyAll();
    bool resolveDisputes();
    bool explained(const Claim &claim, quint32 page, const QList<quint32> &orphans) const;
    void giveOrphans();
    void addGap(TreeWalk &w, qint64 low, qint64 high, int leaves) const;
    int readLeaf(const Leaf &leaf, const RowSinks &sinks) const;
    void claimOverflow(int tree, const Leaf &leaf);
    void settleOverflow();
    // Reads one entry of an index page; false when it cannot be read.
    using EntryReader = std::function<bool(quint32 page, const PageFile::Cell &cell, bool leaf)>;
    bool walkIndex(quint32 root, const EntryReader &read) const;
    bool indexWalk(quint32 number, int depth, quint32 root, QVector<quint32> &visit, const EntryReader &read) const;

    PageFile m_file;
    std::vector<TableTree> m_tables;
    QHash<quint32, int> m_tableOf;
    QVector<quint32> m_owner;  // the root of the tree that holds each page; kFree, kNoTree
    QVector<Claim> m_claim;    // the first tree's link to each page in the last survey
    QHash<quint32, QList<Claim>> m_moreClaims; // the other trees' links to a page
    QVector<quint32> m_visit;  // the walk that last reached each page
    // The cells whose overflow chain runs through each page, and the cells
    // whose row cannot be read whole for their chain (by page and cell).
    struct CellAt {
        int tree = -1;
        quint32 page = 0;
        int cell = 0;
    };
    QHash<quint32, QList<CellAt>> m_overflow;
    QSet<quint64> m_badCells;
    quint32 m_walk = 0;
    qint64 m_rowsOfNoTable = 0;
};

} // namespace dk::db
