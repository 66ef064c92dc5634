/*
 * Builds, reads and books stock.dat records in the DOS byte layout, finding an item by scanning
 * whole records from the file's start. Figures are MBF singles read and written at their fields'
 * offsets, and dosVersionBooksStock rewrites one record under a lock of that record's bytes alone.
 */
#include "DosStock.h"
#include "DosRecordLock.h"

#include "dos/files/DosFormat.h"
#include "dos/files/RecordLayouts.h"
#include "dos/files/StockFile.h"

#include <QFile>

namespace dk::test {

namespace {
float figureAt(const QByteArray &record, const dos::Field &f)
{
    return dos::fromMbfSingle(record.constData() + f.offset);
}

void putFigure(QByteArray &record, const dos::Field &f, double value)
{
    record.replace(f.offset, f.length, dos::mbfSingle(float(value)));
}

// Where the item's first record starts in the file's bytes; -1 when none.
qint64 recordOf(const QByteArray &all, const QString &stockId)
{
    // Tests only the first kStockUsedLength bytes of each record while stepping by kStockLength;
    // the loop ends once those bytes no longer fit in the file.
    for (qint64 at = 0; at + dos::kStockUsedLength <= all.size(); at += dos::kStockLength)
        if (dos::stockRecordIs(all.mid(at, dos::kStockUsedLength), stockId))
            return at;
    return -1;
}
} // namespace

QByteArray stockRecord(const StockFields &f)
{
    // Starts from blanks, so any byte no field writes stays a space.
    QByteArray r(dos::kStockLength, ' ');
    const auto put = [&r](int offset, const QByteArray &bytes) { r.replace(offset, bytes.size(), bytes); };
    put(0, dos::int16Bytes(f.record));
    for (int i = 0; i < 12; ++i)
        putFigure(r, dos::stock::singles[i], f.numbers[i]);
    put(dos::stock::StockId.offset, f.stockId.leftJustified(dos::stock::StockId.length, ' '));
    // Description, size and colour are cut to their fields' lengths as well as padded.
    put(dos::stock::Desc.offset, f.desc.leftJustified(dos::stock::Desc.length, ' ', true));
    put(dos::stock::Size.offset, f.size.leftJustified(dos::stock::Size.length, ' ', true));
    put(dos::stock::Color.offset, f.color.leftJustified(dos::stock::Color.length, ' ', true));
    putFigure(r, dos::stock::OnOrder, f.onOrder);
    putFigure(r, dos::stock::Used, f.used);
    for (int i = 0; i < 3; ++i)
        put(dos::stock::Cost1Ind.offset + 2 * i, dos::int16Bytes(f.ind[i]));
    for (int m = 0; m < 12; ++m)
        putFigure(r, dos::stock::month(m), f.months[m]);
    return r;
}

QList<double> dosStockFigures(const QString &path, const QString &stockId)
{
    QFile f(path);
    const QByteArray all = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    const qint64 at = recordOf(all, stockId);
    if (at < 0)
        return {};
    const QByteArray r = all.mid(at, dos::kStockLength);
    QList<double> figures{figureAt(r, dos::stock::Avail), figureAt(r, dos::stock::Used)};
    for (int m = 0; m < 12; ++m)
        figures << figureAt(r, dos::stock::month(m));
    return figures;
}

void dosVersionBooksStock(const QString &path, const QString &stockId, int month, double cartons)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return;
    // The record is found from an unlocked read of the whole file; only the booking itself is
    // locked.
    const qint64 at = recordOf(f.readAll(), stockId);
    if (at < 0)
        return;
    const DosRecordLock lock(f, at, dos::kStockLength);
    // Rereads the record under the lock, so the figures changed are the ones current now, not
    // those seen during the search.
    f.seek(at);
    QByteArray r = f.read(dos::kStockLength);
    putFigure(r, dos::stock::Avail, figureAt(r, dos::stock::Avail) - cartons);
    putFigure(r, dos::stock::Used, figureAt(r, dos::stock::Used) - cartons);
    // month runs 1 to 12, so month(month - 1) is its slot: booking August, month 8, writes
    // month(7).
    putFigure(r, dos::stock::month(month - 1), figureAt(r, dos::stock::month(month - 1)) + cartons);
    f.seek(at);
    f.write(r);
    f.flush();
}

} // namespace dk::test
