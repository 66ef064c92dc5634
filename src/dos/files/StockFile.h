#pragma once

#include "dos/files/RecordLayouts.h"

#include <QByteArray>
#include <QString>
#include <array>

namespace dk::dos {

// "stock.dat": records of the layout stock, without a header.

// A StockRecord as the DOS version wrote it. Text fields are untrimmed.
struct StockRecord {
    qint16 record = 0;
    float wtSheet = 0, basisWt = 0, optPercMu = 0, bindEffPerc = 0, minCtnReorder = 0, pressEffPerc = 0, caliper = 0,
          thousPerCtn = 0, cost1Rate = 0, cost2Rate = 0, cost3Rate = 0, avail = 0;
    QString stockId, desc, size, color, coat, brand, sku, vendorCode, code2, location;
    float onOrder = 0, used = 0;
    qint16 cost1Ind = 0, cost2Ind = 0, cost3Ind = 0;
    std::array<float, 12> months{};
};

// Decodes the first stock::decodedLength bytes of a record; a shorter one
// is refused (DosError naming fileName).
StockRecord decodeStockRecord(const QByteArray &record, const QString &fileName = QStringLiteral("stock.dat"));
// Whether a record's STOCKID field names the item: read as a number and
// written with stock::idDigits digits, or, when it is no number, the whole field.
bool stockRecordIs(const QByteArray &record, const QString &stockId);

} // namespace dk::dos
