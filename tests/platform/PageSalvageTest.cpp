// The page reader of the repair on hostile bytes: cell counts, numbers and
// links that run off the page, lead back to it, to page 0 or past the file.
// Each file is built by hand, its hostile page last in the file (a read past
// it runs off the file's mapping) and the page before it filled with a
// marker byte that no row of the file holds (a read before it shows). The
// reader ends, hands on no byte from outside the page and the overflow pages
// its cells name, and throws nothing but the database's own error.
#include "TestServices.h"
#include "platform/db/DbError.h"
#include "platform/db/PageSalvage.h"
#include "platform/db/StoredText.h"

#include <QFile>

#include <cstring>

#include <functional>

using namespace dk::db;

namespace {

constexpr int kPage = 4096;
constexpr char kMarker = '\xee';

QByteArray varint(quint64 v)
{
    QByteArray out;
    if (v > 0x00ffffffffffffffULL) {
        out.append(char(v & 0xff));
        v >>= 8;
        for (int i = 0; i < 8; ++i) {
            out.prepend(char((v & 0x7f) | 0x80));
            v >>= 7;
        }
        return out;
    }
    out.prepend(char(v & 0x7f));
    while (v >>= 7)
        out.prepend(char((v & 0x7f) | 0x80));
    return out;
}

QByteArray be(quint64 v, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = bytes - 1; i >= 0; --i, v >>= 8)
        out[i] = char(v & 0xff);
    return out;
}

// A record of texts (a QString's UTF-8, or a stored text's bytes as they
// are), blobs, reals, Nulls and integers, as the engine writes one.
QByteArray record(const QVariantList &values)
{
    QByteArray types, body;
    for (const QVariant &v : values) {
        if (isTextValue(v)) {
            const QByteArray t = textBytes(v);
            types += varint(13 + 2 * quint64(t.size()));
            body += t;
        } else if (v.typeId() == QMetaType::QByteArray) {
            types += varint(12 + 2 * quint64(v.toByteArray().size()));
            body += v.toByteArray();
        } else if (v.typeId() == QMetaType::Double) {
            const double d = v.toDouble();
            quint64 bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            types += varint(7);
            body += be(bits, 8);
        } else if (v.isNull()) {
            types += varint(0);
        } else {
            types += varint(6);
            body += be(quint64(v.toLongLong()), 8);
        }
    }
    return varint(quint64(types.size()) + 1) + types + body;
}

QByteArray tableCell(qint64 rowid, const QByteArray &payload)
{
    return varint(quint64(payload.size())) + varint(quint64(rowid)) + payload;
}

// A tree page of the type given holding cells (laid out from its end), an
// interior page's last child right. Page 1 begins with the file's header.
QByteArray treePage(uchar type, const QList<QByteArray> &cells, quint32 right = 0, const QByteArray &fileHeader = {})
{
    QByteArray p(kPage, '\0');
    p.replace(0, fileHeader.size(), fileHeader);
    const int h = fileHeader.size();
    const bool interior = type == 0x05 || type == 0x02;
    p[h] = char(type);
    p.replace(h + 3, 2, be(quint64(cells.size()), 2));
    if (interior)
        p.replace(h + 8, 4, be(right, 4));
    int end = kPage;
    for (int i = 0; i < cells.size(); ++i) {
        end -= int(cells.at(i).size());
        p.replace(end, cells.at(i).size(), cells.at(i));
        p.replace(h + (interior ? 12 : 8) + 2 * i, 2, be(quint64(end), 2));
    }
    p.replace(h + 5, 2, be(quint64(end), 2));
    return p;
}

QByteArray fileHeader(int pages)
{
    QByteArray h(100, '\0');
    h.replace(0, 16, QByteArray("SQLite format 3", 16));
    h.replace(16, 2, be(kPage, 2));
    h[18] = h[19] = 1;
    h[21] = 64;
    h[22] = 32;
    h[23] = 32;
    h.replace(24, 4, be(1, 4));
    h.replace(28, 4, be(quint64(pages), 4));
    h.replace(44, 4, be(4, 4));
    h.replace(92, 4, be(1, 4));
    h.replace(96, 4, be(3040000, 4));
    return h;
}

// The file: page 1 the schema (table T, its index I), page 2 the marker,
// page 3 the root of the tree that is not the hostile one (an empty leaf),
// page 4 the hostile page, root of T (or of I).
QByteArray fileWith(const QByteArray &hostile, bool hostileIsIndex)
{
    const quint32 tableRoot = hostileIsIndex ? 3 : 4, indexRoot = hostileIsIndex ? 4 : 3;
    const QList<QByteArray> schema{
        tableCell(1, record({QStringLiteral("table"), QStringLiteral("T"), QStringLiteral("T"), qint64(tableRoot),
                             QStringLiteral("CREATE TABLE T(a TEXT, b INT)")})),
        tableCell(2, record({QStringLiteral("index"), QStringLiteral("I"), QStringLiteral("T"), qint64(indexRoot),
                             QStringLiteral("CREATE INDEX I ON T(a)")})),
    };
    return treePage(0x0d, schema, 0, fileHeader(4)) + QByteArray(kPage, kMarker) +
           treePage(hostileIsIndex ? 0x0d : 0x0a, {}) + hostile;
}

// A page of the kind given whose cells and links are as the case sets them.
QByteArray with(QByteArray page, int at, const QByteArray &bytes)
{
    page.replace(at, bytes.size(), bytes);
    return page;
}

const QByteArray kRow = tableCell(7, record({QStringLiteral("seven"), qint64(7)}));
// A row whose payload (9003 bytes: two overflow pages) does not fit the page: its first part
// there, the number of its first overflow page after it (set by the case).
QByteArray overflowingRow(quint32 next, qint64 rowid = 9)
{
    const QByteArray payload = record({QString(9000, QLatin1Char('x'))});
    const int local = 489 + (int(payload.size()) - 489) % (kPage - 4); // the engine's share kept on the page
    return varint(quint64(payload.size())) + varint(quint64(rowid)) + payload.left(local) + be(next, 4);
}
QByteArray overflowingEntry(quint32 next)
{
    const QByteArray payload = record({QString(9000, QLatin1Char('x')), qint64(9)});
    const int local = 489 + (int(payload.size()) - 489) % (kPage - 4);
    return varint(quint64(payload.size())) + payload.left(local) + be(next, 4);
}

class PageSalvageTest : public dk::test::ServicesTest {
protected:
    // A file of six pages: the four of fileWith, T's root a leaf of these
    // cells, and the two overflow pages after it.
    QString withOverflowPages(const QList<QByteArray> &cells, const QByteArray &overflow)
    {
        QByteArray bytes = fileWith(treePage(0x0d, cells), false) + overflow;
        bytes.replace(28, 4, be(6, 4));
        const QString file = path(QStringLiteral("overflow.db"));
        QFile f(file);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return file;
    }
};

// Whether a value holds the marker's bytes: read from the marker page.
bool fromMarker(const QVariant &v)
{
    if (isTextValue(v))
        return textBytes(v).contains(kMarker);
    if (v.typeId() == QMetaType::LongLong)
        return be(quint64(v.toLongLong()), 8).contains(kMarker);
    return v.toByteArray().contains(kMarker);
}

TEST_F(PageSalvageTest, HostileBytesEndTheReadWithinThePageAndThrowNothing)
{
    const struct {
        const char *what;
        bool index; // the hostile page is I's root, not T's
        QByteArray page;
    } cases[] = {
        {"a cell count of 65535 on a table leaf", false, with(treePage(0x0d, {kRow}), 3, be(0xffff, 2))},
        {"a cell count of 65535 on an index leaf", true, with(treePage(0x0a, {}), 3, be(0xffff, 2))},
        {"a cell placed at the page's last bytes", false, with(with(treePage(0x0d, {kRow}), 8, be(kPage - 4, 2)), kPage - 4, "\xff\xff\xff\xff")},
        {"a cell placed inside the page's header", false, with(treePage(0x0d, {kRow}), 8, be(2, 2))},
        {"a payload size whose varint runs off the page", false, with(treePage(0x0d, {QByteArray(9, '\xff')}), kPage - 9, QByteArray(9, '\xff'))},
        {"a payload size past the file", false, treePage(0x0d, {varint(1ULL << 40) + varint(1) + QByteArray(8, 'y')})},
        {"a record header larger than the payload", false, treePage(0x0d, {tableCell(1, varint(200) + QByteArray(6, '\x01'))})},
        {"a record header size of nine bytes", false, treePage(0x0d, {tableCell(1, QByteArray(9, '\xff') + QByteArray(4, 'z'))})},
        {"a text longer than its record", false, treePage(0x0d, {tableCell(1, varint(11) + varint((1ULL << 62) + 13))})},
        {"an overflow page 0", false, treePage(0x0d, {overflowingRow(0)})},
        {"an overflow page that is the page itself", false, treePage(0x0d, {overflowingRow(4)})},
        {"an overflow page past the file", false, treePage(0x0d, {overflowingRow(0x7fffffff)})},
        {"an overflow chain through the marker page", false, treePage(0x0d, {overflowingRow(2)})},
        {"an index entry's overflow page that is the page itself", true, treePage(0x0a, {overflowingEntry(4)})},
        {"an index entry's overflow page past the file", true, treePage(0x0a, {overflowingEntry(0xfffffff0)})},
        {"a table child page 0", false, treePage(0x05, {be(0, 4) + varint(5)}, 3)},
        {"a table child that is the page itself", false, treePage(0x05, {be(4, 4) + varint(5)}, 4)},
        {"a table child past the file", false, treePage(0x05, {be(0xffffffff, 4) + varint(5)}, 0x12345678)},
        {"a table child key whose varint runs off the page", false,
         with(with(treePage(0x05, {be(3, 4) + varint(5)}, 3), 12, be(kPage - 5, 2)), kPage - 5, "\x00\x00\x00\x03\xff")},
        {"an index child page 0", true, treePage(0x02, {be(0, 4) + varint(3) + record({qint64(1)})}, 0)},
        {"an index child that is the page itself", true, treePage(0x02, {be(4, 4) + varint(3) + record({qint64(1)})}, 4)},
        {"an index child past the file", true, treePage(0x02, {be(99, 4) + varint(3) + record({qint64(1)})}, 99)},
        {"a page of no tree type", false, QByteArray(kPage, '\x0d').replace(0, 1, "\x07")},
        {"a table leaf of nothing but its type", false, QByteArray(kPage, '\0').replace(0, 1, "\x0d").replace(3, 2, QByteArray(2, '\xff'))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.page.size(), kPage);
        const QString file = path(QStringLiteral("hostile.db"));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(fileWith(c.page, c.index));
        }
        QList<QVariantList> handed;
        const PageSalvage::RowSink sink = [&](qint64, const QVariantList &values) { handed << values; };
        try {
            PageSalvage pages;
            ASSERT_TRUE(pages.open(file));
            const QList<PageSalvage::SchemaEntry> schema = pages.schema();
            ASSERT_EQ(schema.size(), 2);
            pages.settle({{1, false, [](const QVariantList &) { return true; }},
                          {c.index ? 3u : 4u, false, [](const QVariantList &) { return true; }},
                          {c.index ? 4u : 3u, true, {}}});
            pages.rows(c.index ? 3 : 4, sink);
            pages.leafRows(4, sink);
            pages.tree(4);
            pages.rowsOfNoTable();
            pages.indexRowids(c.index ? 4 : 3);
        } catch (const DbError &) {
        } catch (...) {
            ADD_FAILURE() << "the page reader threw something other than the database's own error";
        }
        for (const QVariantList &values : handed)
            for (const QVariant &v : values)
                EXPECT_FALSE(fromMarker(v)) << "a value read from outside the page";
    }
}

// A sound leaf and a row whose payload runs over two overflow pages are
// read whole: the reader of hostile bytes still reads a sound file.
TEST_F(PageSalvageTest, ASoundRowAndOneOnOverflowPagesAreReadWhole)
{
    QByteArray payload = record({QString(12000, QLatin1Char('w'))});
    const int local = 489 + (int(payload.size()) - 489) % (kPage - 4);
    const QByteArray row = varint(quint64(payload.size())) + varint(9) + payload.left(local) + be(5, 4);
    QByteArray first(kPage, '\0'), second(kPage, '\0');
    first.replace(0, 4, be(6, 4));
    first.replace(4, kPage - 4, payload.mid(local, kPage - 4));
    second.replace(4, kPage - 4, payload.mid(local + kPage - 4));
    const QString file = withOverflowPages({kRow, row}, first + second);
    PageSalvage pages;
    ASSERT_TRUE(pages.open(file));
    pages.settle({{4, false, [](const QVariantList &) { return true; }}, {3, true, {}}});
    QList<std::pair<qint64, QVariantList>> rows;
    EXPECT_EQ(pages.rows(4, [&](qint64 rowid, const QVariantList &v) { rows.append({rowid, v}); }), 0);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).first, 7);
    EXPECT_EQ(rows.at(0).second, (QVariantList{storedText("seven"), qint64(7)}));
    EXPECT_EQ(rows.at(1).first, 9);
    EXPECT_EQ(rows.at(1).second, (QVariantList{storedText(QByteArray(12000, 'w'))}));
    EXPECT_FALSE(pages.tree(4).damaged());
}

// A value as the engine keeps it: its storage class and bytes.
std::string stored(const QVariant &v)
{
    if (v.isNull())
        return "null";
    if (isStoredText(v))
        return "text " + textBytes(v).toHex().toStdString();
    if (v.typeId() == QMetaType::QByteArray)
        return "blob " + v.toByteArray().toHex().toStdString();
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        quint64 bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        return "real " + be(bits, 8).toHex().toStdString();
    }
    if (v.typeId() == QMetaType::LongLong)
        return "integer " + std::to_string(v.toLongLong());
    return std::string("other ") + v.typeName();
}

// Every value of a row is read as its record holds it, whatever it is: a
// text that is not UTF-8 or holds a zero byte keeps its bytes, an empty blob
// stays a blob, a real its bits; and the lowest and highest row numbers are
// rows of their leaf like any other, the tree whole.
TEST_F(PageSalvageTest, EachValueIsReadAsItsRecordHoldsIt)
{
    const qint64 lowest = std::numeric_limits<qint64>::min(), highest = std::numeric_limits<qint64>::max();
    const QList<std::pair<qint64, QVariantList>> written{
        {lowest, {storedText(QByteArray("\xc3\x28", 2)), qint64(1)}},
        {5, {storedText(QByteArray("a\0b", 3)), QByteArray("", 0)}},
        {6, {storedText(QByteArray()), -0.0}},
        {highest, {QVariant(), 5e-324}},
    };
    QList<QByteArray> cells;
    for (const auto &[rowid, values] : written)
        cells << tableCell(rowid, record(values));
    const QString file = withOverflowPages(cells, QByteArray(2 * kPage, '\0'));
    PageSalvage pages;
    ASSERT_TRUE(pages.open(file));
    pages.settle({{4, false, [](const QVariantList &) { return true; }}, {3, true, {}}});
    QList<std::pair<qint64, QVariantList>> read;
    EXPECT_EQ(pages.rows(4, [&](qint64 rowid, const QVariantList &v) { read.append({rowid, v}); }), 0);
    ASSERT_EQ(read.size(), written.size());
    for (int r = 0; r < written.size(); ++r) {
        EXPECT_EQ(read.at(r).first, written.at(r).first);
        ASSERT_EQ(read.at(r).second.size(), written.at(r).second.size());
        for (int v = 0; v < written.at(r).second.size(); ++v)
            EXPECT_EQ(stored(read.at(r).second.at(v)), stored(written.at(r).second.at(v))) << "row " << r << ", value " << v;
    }
    EXPECT_FALSE(pages.tree(4).damaged());
}

// A row's overflow chain is its own: a chain that comes back to a page
// already in it (not only to the row's own page), or a page that two rows
// run over, leaves those rows unread, cut by number, and their tree damaged,
// where the engine would read on without an error.
TEST_F(PageSalvageTest, AChainThatLoopsOrThatTwoRowsShareLeavesTheirRowsCut)
{
    // A payload of 16000 bytes runs over four overflow pages, one of 9000
    // over two.
    const QByteArray longPayload = record({QString(16000, QLatin1Char('l'))});
    const int longLocal = 489 + (int(longPayload.size()) - 489) % (kPage - 4);
    const QByteArray looping = varint(quint64(longPayload.size())) + varint(9) + longPayload.left(longLocal) + be(5, 4);
    QByteArray first(kPage, 'l'), second(kPage, 'l');
    first.replace(0, 4, be(6, 4));
    second.replace(0, 4, be(5, 4)); // back to the first
    const QByteArray overflowPages = first + second;
    QByteArray chain(kPage, 'x');
    chain.replace(0, 4, be(6, 4));
    QByteArray last(kPage, 'x');
    last.replace(0, 4, be(0, 4));
    const struct {
        const char *what;
        QList<QByteArray> cells;
        QByteArray pages;
        QList<qint64> cut;
    } cases[] = {
        {"a chain whose second page leads back to its first", {kRow, looping}, overflowPages, {9}},
        {"two rows that run over the same pages", {kRow, overflowingRow(5, 9), overflowingRow(5, 10)}, chain + last, {9, 10}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = withOverflowPages(c.cells, c.pages);
        PageSalvage pages;
        ASSERT_TRUE(pages.open(file));
        pages.settle({{4, false, [](const QVariantList &) { return true; }}, {3, true, {}}});
        QList<qint64> read, cut;
        pages.rows(4, PageSalvage::RowSinks{[&](qint64 rowid, const QVariantList &) { read << rowid; }, {},
                                            [&](qint64 rowid) { cut << rowid; }});
        EXPECT_EQ(read, QList<qint64>{7});
        EXPECT_EQ(cut, c.cut);
        EXPECT_TRUE(pages.tree(4).damaged());
    }
}

} // namespace
