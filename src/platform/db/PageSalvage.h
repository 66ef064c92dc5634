#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <functional>

namespace dk::db {

// Reads a damaged database file page by page, without the engine: whatever
// rows its table pages still hold, whether or not the pages above them (a
// table's root, an interior page, the file's end) can be read. Used by the
// repair when the engine cannot read a table whole.
//
// Every walk marks the pages it reaches; after the walks of every table and
// index and of the free list, the table leaf pages nobody reached are the
// orphans: rows of a tree whose upper pages were lost.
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

    // False when the file is not there or too short to hold a database page.
    bool open(const QString &path);
    // Whether a file's first bytes begin with the text of a database's
    // header; a header without it was written over and is not trusted.
    static bool headerWhole(const char *start, qint64 size);
    quint32 pageCount() const { return m_pageCount; }

    // The schema as far as the first page's tree can be read.
    QList<SchemaEntry> schema();
    // Every row the table tree rooted at root still holds.
    void tableRows(quint32 root, const RowSink &sink);
    // Marks the pages of a tree (an index, or a table read by the engine).
    void markTree(quint32 root);
    // Marks the free list's pages, whose old contents are no rows.
    void markFreeList();
    // Table leaf pages that no walk has reached, in page order.
    QList<quint32> orphanLeaves() const;
    // The rows of one table leaf page.
    void leafRows(quint32 page, const RowSink &sink);
    // Whether a walk since the last clearDamage() met a page or a cell it
    // could not read (a tree reached whole leaves it false).
    bool damageMet() const { return m_damageMet; }
    void clearDamage() { m_damageMet = false; }

private:
    const uchar *page(quint32 number) const;
    quint32 likelyPageSize() const;
    int headerOffset(quint32 number) const { return number == 1 ? 100 : 0; }
    void walk(quint32 number, int depth, const RowSink *sink);
    bool cellPayload(quint32 number, const uchar *cell, const uchar *end, QByteArray *payload, qint64 *rowid);
    static bool decodeRecord(const QByteArray &payload, QVariantList *values);

    QFile m_file;
    const uchar *m_data = nullptr;
    qint64 m_size = 0;
    quint32 m_pageSize = 4096;
    quint32 m_usable = 4096;
    quint32 m_pageCount = 0;
    QVector<bool> m_reached;
    bool m_damageMet = false;
};

} // namespace dk::db
