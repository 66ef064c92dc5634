#include "StockFile.h"
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "RecordBuilder.h"
#include "dos/files/DosFiles.h"
#include "platform/text/Numbers.h"

namespace dk::dos {

namespace {
const char *const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

float single(const dk::db::Row &row, const QString &column)
{
    if (row.isNull(column))
        throw DosError(err::InvalidUseOfNull, QStringLiteral("Invalid use of Null: the stock item has no %1").arg(column));
    return float(row.number(column));
}
} // namespace

bool stockRecordIs(const QByteArray &record, const QString &stockId)
{
    const QString field = fieldText(record, stock::StockId);
    if (text::readsAsNumber(field))
        return zeroPadded(field, stock::idDigits) == stockId;
    return field == stockId;
}

StockRecord decodeStockRecord(const QByteArray &r, const QString &fileName)
{
    using namespace stock;
    if (r.size() < decodedLength)
        throw DosError::damaged(fileName, QStringLiteral("a stock record is only %1 bytes long").arg(r.size()));
    const char *p = r.constData();
    StockRecord s;
    s.record = fromInt16Bytes(p + Record.offset);
    float *values[] = {&s.wtSheet, &s.basisWt, &s.optPercMu, &s.bindEffPerc, &s.minCtnReorder, &s.pressEffPerc,
                       &s.caliper, &s.thousPerCtn, &s.cost1Rate, &s.cost2Rate, &s.cost3Rate, &s.avail};
    for (int i = 0; i < 12; ++i)
        *values[i] = fromMbfSingle(p + singles[i].offset);
    s.stockId = fieldText(r, StockId);
    s.desc = fieldText(r, Desc);
    s.size = fieldText(r, Size);
    s.color = fieldText(r, Color);
    s.coat = fieldText(r, Coat);
    s.brand = fieldText(r, Brand);
    s.sku = fieldText(r, Sku);
    s.vendorCode = fieldText(r, VendorCode);
    s.code2 = fieldText(r, Code2);
    s.location = fieldText(r, Location);
    s.onOrder = fromMbfSingle(p + OnOrder.offset);
    s.used = fromMbfSingle(p + Used.offset);
    s.cost1Ind = fromInt16Bytes(p + Cost1Ind.offset);
    s.cost2Ind = fromInt16Bytes(p + Cost2Ind.offset);
    s.cost3Ind = fromInt16Bytes(p + Cost3Ind.offset);
    for (int m = 0; m < 12; ++m)
        s.months[m] = fromMbfSingle(p + month(m).offset);
    return s;
}

dk::Outcome writeDOSStock(const Context &context, const dk::db::Row &row)
{
    return writeBack(context, [&] {
        const QString stockId = row.text(QStringLiteral("STOCKID"));
        // Every value is converted before the file is touched.
        const QByteArray avail = mbfSingle(single(row, QStringLiteral("AVAIL")));
        const QByteArray used = mbfSingle(single(row, QStringLiteral("USED")));
        QByteArray months[12];
        for (int m = 0; m < 12; ++m)
            months[m] = mbfSingle(single(row, QString::fromLatin1(kMonths[m])));

        DosFile f(dosPath(context.folder, QStringLiteral("stock.dat")));
        // A missing stock file is made, and stays, empty, when no item of
        // it is the row's.
        f.keep();
        // Other stations are kept from writing while the file is open.
        DosFile::Lock lock = f.lockWhole();
        const QByteArray all = f.readAll();
        for (qint64 at = 0; at + kStockUsedLength <= all.size(); at += kStockLength) {
            const QByteArray rec = all.mid(at, kStockUsedLength);
            if (!stockRecordIs(rec, stockId))
                continue;
            RecordBuilder b(rec, f.name());
            b.bytes(stock::Avail, avail).bytes(stock::Used, used);
            for (int m = 0; m < 12; ++m)
                b.bytes(stock::month(m), months[m]);
            f.write(at, b.record());
            return;
        }
    });
}

} // namespace dk::dos
