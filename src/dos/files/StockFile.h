#pragma once

#include "dos/files/RecordLayouts.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>
#include <span>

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

// ---- Figures that bookings move -------------------------------------------
// A stock item's AVAIL, USED and months are booked by the DOS version in
// place, under the record's lock, as well as by this program: each booking
// moves them by its own difference, applied to the record as it stands,
// never written from a copy (moveDOSStock).

// The figures a journal's move of figures names ("stock": a stock record's
// AVAIL, USED and months) and the field that names the record (its key);
// nullopt for a name it does not know.
struct MovedFigures {
    Field key;
    std::span<const Field> figures;
};
std::optional<MovedFigures> movedFiguresNamed(const QByteArray &name);
// record, each of the figures moved by what `to` holds beyond `from` in it
// (the two: the same record before and after a move, or after and before
// to move it back), a figure moved by nothing keeping its bytes. Throws
// DosError for a figure a single cannot hold.
QByteArray withFiguresMoved(const QByteArray &record, const QByteArray &from, const QByteArray &to, std::span<const Field> figures);
// What a move from `from` to `to` did, in words: "available -0.2, used
// -0.2, August use +0.2".
QString figuresMovedWords(const QByteArray &from, const QByteArray &to, std::span<const Field> figures);

} // namespace dk::dos
