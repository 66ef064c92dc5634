#pragma once

#include "FileHeader.h"
#include "../files/FileBytes.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <optional>

namespace dk::db {

// A database file read page by page, without the engine, whatever its
// bytes: every read stays inside the page it is about (and the overflow
// pages a cell names), a number that leads past the file or a count that
// runs off its page makes the cell or page unreadable, and nothing is
// thrown. The file is mapped, never written, and no descriptor of it is
// kept (files::FileMap).
class PageFile {
public:
    // Page types of the file format.
    static constexpr uchar kIndexInterior = 0x02;
    static constexpr uchar kTableInterior = 0x05;
    static constexpr uchar kIndexLeaf = 0x0A;
    static constexpr uchar kTableLeaf = 0x0D;

    // One cell of a tree page: for a table page its row number (a leaf's
    // row, an interior cell's highest row below it), for an interior page
    // its child; read is false when its place or its numbers run off the page.
    struct Cell {
        bool read = false;
        quint32 child = 0;
        qint64 key = 0;
        const uchar *at = nullptr;
    };

    // False when the file is not there or too short to hold a database page.
    bool open(const QString &path);
    // Whether a file's first bytes begin with the text of a database's
    // header; a header without it was written over and is not trusted.
    static bool headerWhole(const char *start, qint64 size);
    bool headerTrusted() const { return m_headerWhole; }
    quint32 pageSize() const { return m_pageSize; }
    // What the header holds of the file itself, when it can be trusted;
    // otherwise none of it but the encoding of the file's texts. That
    // encoding is the one the schema's rows are written in wherever they
    // tell it, whatever the header's byte names (the header's word stands
    // only where the rows are silent): every text read from the pages is
    // taken in it.
    const FileHeader &header() const { return m_header; }
    // The encoding the header's byte names for the file's texts when they
    // are in another (header().encoding): a tool changed that byte, and the
    // texts decide. None when the two agree, or when the header cannot be
    // trusted or the schema's rows do not tell.
    std::optional<TextEncoding> encodingOverruled() const { return m_encodingOverruled; }
    quint32 pageCount() const { return m_pageCount; }

    // The type of a page (its tree page type byte); 0 for no page.
    uchar type(quint32 number) const;
    bool isTablePage(quint32 number) const { return type(number) == kTableLeaf || type(number) == kTableInterior; }
    // The cells of a tree page of the kind asked for (a table or an index
    // page), and whether it is a leaf. False when the page is of another
    // kind or its cell list runs off it. An interior page's last child (the
    // one past its cells) is rightChild.
    bool cells(quint32 number, bool index, QVector<Cell> *cells, bool *leaf, quint32 *rightChild = nullptr) const;
    // The row number and values of a cell of a table leaf page; false when
    // they cannot be read whole.
    bool tableRow(quint32 number, const Cell &cell, qint64 *rowid, QVariantList *values) const;
    // The overflow pages that hold the rest of a table leaf cell's row, in
    // order (none when it fits on its page); false when the chain cannot be
    // read whole (it leads past the file, ends early, or comes back to a
    // page already in it).
    bool overflowChain(quint32 number, const Cell &cell, QVector<quint32> *chain) const;
    // The values of a cell of an index page, the row number last; false when
    // they cannot be read whole.
    bool indexEntry(quint32 number, const Cell &cell, bool leaf, QVariantList *values) const;
    // The same entry as the digests of its first keys values (valueDigest)
    // and the row number after them, the last value; false when it cannot
    // be read whole or is not of that shape.
    bool indexKeyDigests(quint32 number, const Cell &cell, bool leaf, int keys, quint32 *digests, qint64 *rowid) const;
    // The pages of the free list, when the header can be trusted to name it
    // (none otherwise): trunks and leaves.
    QVector<quint32> freePages() const;

private:
    const uchar *page(quint32 number) const;
    const uchar *pageEnd(quint32 number) const { return page(number) + m_usable; }
    int headerOffset(quint32 number) const { return number == 1 ? 100 : 0; }
    quint32 likelyPageSize() const;
    bool payload(quint32 number, const uchar *start, quint64 total, const uchar *end, bool index, QByteArray *out,
                 QVector<quint32> *chain = nullptr) const;
    bool tablePayload(quint32 number, const Cell &cell, qint64 *rowid, QByteArray *out, QVector<quint32> *chain) const;
    bool indexPayload(quint32 number, const Cell &cell, bool leaf, QByteArray *out) const;
    bool decodeRecord(const QByteArray &payload, QVariantList *values) const;
    std::optional<TextEncoding> schemaEncoding() const;

    files::FileMap m_map;
    const uchar *m_data = nullptr;
    qint64 m_size = 0;
    quint32 m_pageSize = 4096;
    quint32 m_usable = 4096;
    quint32 m_pageCount = 0;
    bool m_headerWhole = false;
    FileHeader m_header;
    std::optional<TextEncoding> m_encodingOverruled;
};

} // namespace dk::db
