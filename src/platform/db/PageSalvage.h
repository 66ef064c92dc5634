#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <limits>

namespace dk::db {

// Reads a damaged database file page by page, without the engine: whatever
// rows its table pages still hold, whether or not the pages above them (a
// table's root, an interior page, the file's end) can be read. Used by the
// repair when the engine cannot read a table whole.
//
// A table tree's pages are taken as its own only when they are table pages
// whose row numbers lie in the range the link to them gives: a link that
// leads past the file, to a page of another kind (an index page, an overflow
// or a free page), to a page this tree or another one already holds, or to
// a page whose rows lie outside that range, is a broken link, and the rows
// it should have led to are a gap of the tree. After every tree has been
// walked (and the free list marked), the table leaf pages no tree holds are
// the orphans: where a gap's rows may still be found.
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

    static constexpr qint64 kNoLow = std::numeric_limits<qint64>::min();
    static constexpr qint64 kNoHigh = std::numeric_limits<qint64>::max();
    // The rows a broken link of a table tree leads no more to: those whose
    // row number is above low and not above high.
    struct Gap {
        qint64 low = kNoLow;
        qint64 high = kNoHigh;
        int leaves = 0; // how many leaf pages the links led to; 0 when not known (the pages above leaves)
        bool holds(qint64 rowid) const { return rowid > low && rowid <= high; }
    };
    // What the walk of a table tree met.
    struct TreeWalk {
        QList<Gap> gaps;
        int cellsLost = 0; // cells of the tree's own pages that could not be read
        bool damaged() const { return !gaps.isEmpty() || cellsLost > 0; }
    };

    // False when the file is not there or too short to hold a database page.
    bool open(const QString &path);
    // Whether a file's first bytes begin with the text of a database's
    // header; a header without it was written over and is not trusted.
    static bool headerWhole(const char *start, qint64 size);
    quint32 pageCount() const { return m_pageCount; }

    // The schema as far as the first page's tree can be read; its pages are
    // taken as that tree's.
    QList<SchemaEntry> schema(TreeWalk *walk = nullptr);
    // Walks the table tree rooted at root, taking its pages as its own, and
    // hands each row to sink (none: only the pages are taken). The same tree
    // may be walked again.
    TreeWalk tableTree(quint32 root, const RowSink *sink);
    // Marks the free list's pages, whose old contents are no rows.
    void markFreeList();
    // Table leaf pages that no tree holds, in page order.
    QList<quint32> orphanLeaves() const;
    // The rows of one table leaf page; returns how many of its cells could
    // not be read.
    int leafRows(quint32 page, const RowSink &sink);

private:
    enum class Link { Leaf, Interior, Broken };
    struct Cell {
        bool read = false;
        quint32 child = 0;
        qint64 key = 0;
        const uchar *at = nullptr;
    };
    struct Walk {
        quint32 root = 0;
        const RowSink *sink = nullptr;
        TreeWalk found;
    };

    const uchar *page(quint32 number) const;
    quint32 likelyPageSize() const;
    int headerOffset(quint32 number) const { return number == 1 ? 100 : 0; }
    Link walk(quint32 number, int depth, qint64 low, qint64 high, Walk &w);
    void addGap(Walk &w, qint64 low, qint64 high, int leaves) const;
    bool readCells(quint32 number, QVector<Cell> *cells, bool *leaf) const;
    int readLeaf(quint32 number, const QVector<Cell> &cells, qint64 low, qint64 high, const RowSink *sink);
    bool cellPayload(quint32 number, const uchar *cell, const uchar *end, QByteArray *payload, qint64 *rowid);
    static bool decodeRecord(const QByteArray &payload, QVariantList *values);

    QFile m_file;
    const uchar *m_data = nullptr;
    qint64 m_size = 0;
    quint32 m_pageSize = 4096;
    quint32 m_usable = 4096;
    quint32 m_pageCount = 0;
    bool m_headerWhole = false; // the header can be trusted: the free list is known
    QVector<quint32> m_owner; // the root of the tree that holds each page; kFreePage for the free list's
    QVector<quint32> m_visit; // the walk that last reached each page
    quint32 m_walk = 0;
};

} // namespace dk::db
