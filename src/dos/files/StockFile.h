#pragma once

#include <QByteArray>
#include <QString>
#include <array>

namespace dk::dos {

// "stock.dat": 256-byte records without a header; numbers are Microsoft
// Binary Format singles and 2-byte integers. Only the first 254 bytes of a
// record are read and written.
constexpr int kStockLength = 256;
constexpr int kStockUsedLength = 254;

namespace stock {
constexpr int Record = 0, WtSheet = 2, BasisWt = 6, OptPercMu = 10, BindEffPerc = 14, MinCtnReorder = 18,
              PressEffPerc = 22, Caliper = 26, ThousPerCtn = 30, Cost1Rate = 34, Cost2Rate = 38, Cost3Rate = 42,
              Avail = 46, StockId = 50, Desc = 56, Size = 78, Color = 91, Coat = 98, Brand = 99, Sku = 109,
              VendorCode = 117, Code2 = 119, Location = 121, OnOrder = 125, Used = 129, Cost1Ind = 133,
              Cost2Ind = 135, Cost3Ind = 137, Jan = 139;
}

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

// Decodes the first 187 bytes of a record; a shorter one is refused
// (DosError naming fileName).
StockRecord decodeStockRecord(const QByteArray &record, const QString &fileName = QStringLiteral("stock.dat"));
// Whether a record's STOCKID field names the item: read as a number and
// written with four digits, or, when it is no number, all six characters.
bool stockRecordIs(const QByteArray &record, const QString &stockId);

} // namespace dk::dos
