#include "StockFile.h"
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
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
    const QString field = fieldText(record, stock::StockId, 6);
    if (text::readsAsNumber(field))
        return zeroPadded(field, 4) == stockId;
    return field == stockId;
}

StockRecord decodeStockRecord(const QByteArray &r, const QString &fileName)
{
    if (r.size() < stock::Jan + 48)
        throw DosError::damaged(fileName, QStringLiteral("a stock record is only %1 bytes long").arg(r.size()));
    const char *p = r.constData();
    StockRecord s;
    s.record = fromInt16Bytes(p + stock::Record);
    float *singles[] = {&s.wtSheet, &s.basisWt, &s.optPercMu, &s.bindEffPerc, &s.minCtnReorder, &s.pressEffPerc,
                        &s.caliper, &s.thousPerCtn, &s.cost1Rate, &s.cost2Rate, &s.cost3Rate, &s.avail};
    for (int i = 0; i < 12; ++i)
        *singles[i] = fromMbfSingle(p + stock::WtSheet + 4 * i);
    s.stockId = fieldText(r, stock::StockId, 6);
    s.desc = fieldText(r, stock::Desc, 22);
    s.size = fieldText(r, stock::Size, 13);
    s.color = fieldText(r, stock::Color, 7);
    s.coat = fieldText(r, stock::Coat, 1);
    s.brand = fieldText(r, stock::Brand, 10);
    s.sku = fieldText(r, stock::Sku, 8);
    s.vendorCode = fieldText(r, stock::VendorCode, 2);
    s.code2 = fieldText(r, stock::Code2, 2);
    s.location = fieldText(r, stock::Location, 4);
    s.onOrder = fromMbfSingle(p + stock::OnOrder);
    s.used = fromMbfSingle(p + stock::Used);
    s.cost1Ind = fromInt16Bytes(p + stock::Cost1Ind);
    s.cost2Ind = fromInt16Bytes(p + stock::Cost2Ind);
    s.cost3Ind = fromInt16Bytes(p + stock::Cost3Ind);
    for (int m = 0; m < 12; ++m)
        s.months[m] = fromMbfSingle(p + stock::Jan + 4 * m);
    return s;
}

dk::Outcome writeDOSStock(const Context &context, const dk::db::Row &row)
{
    return writeBack(context, [&] {
        const QString stockId = row.text(QStringLiteral("STOCKID"));
        // Every value is converted before the file is touched.
        const QByteArray avail = mbfSingle(single(row, QStringLiteral("AVAIL")));
        const QByteArray used = mbfSingle(single(row, QStringLiteral("USED")));
        QByteArray months;
        for (const char *m : kMonths)
            months += mbfSingle(single(row, QString::fromLatin1(m)));

        DosFile f(dosPath(context.folder, QStringLiteral("stock.dat")));
        // Other stations are kept from writing while the file is open.
        DosFile::Lock lock = f.lockWhole();
        const QByteArray all = f.readAll();
        for (qint64 at = 0; at + kStockUsedLength <= all.size(); at += kStockLength) {
            QByteArray rec = all.mid(at, kStockUsedLength);
            if (!stockRecordIs(rec, stockId))
                continue;
            rec.replace(stock::Avail, 4, avail);
            rec.replace(stock::Used, 4, used);
            rec.replace(stock::Jan, 48, months);
            f.write(at, rec);
            return;
        }
    });
}

} // namespace dk::dos
