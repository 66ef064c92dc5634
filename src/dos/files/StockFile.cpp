/*
 * Finds, decodes and books stock records in the DOS stock file. decodeStockRecord reads the fixed
 * layout into a StockRecord, and stockRecordIs matches a record to an item id. withFiguresMoved
 * and figuresMovedWords apply or describe the difference between two versions of a record, only on
 * the figures that movedFiguresNamed gives for the "stock" codec. moveDOSStock books one move
 * through writeBack under a whole-file lock. It notes the write in the undo journal as a Figures
 * step with that codec, so a take-back can remove this booking's difference alone, and it reports
 * the figures written through held.
 */
#include "StockFile.h"
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "RecordBuilder.h"
#include "UndoJournal.h"
#include "dos/files/DosFiles.h"
#include "platform/text/Numbers.h"

namespace dk::dos {

bool stockRecordIs(const QByteArray &record, const QString &stockId)
{
    // A field that reads as a number is compared after zero-padding to stock::idDigits digits, so
    // stockId must arrive already padded. Any other field must equal stockId exactly.
    const QString field = fieldText(record, stock::StockId);
    if (text::readsAsNumber(field))
        return zeroPadded(field, stock::idDigits) == stockId;
    return field == stockId;
}

StockRecord decodeStockRecord(const QByteArray &r, const QString &fileName)
{
    using namespace stock;
    // Checked before any raw pointer read below, since every offset read lies within
    // decodedLength.
    if (r.size() < decodedLength)
        throw DosError::damaged(fileName, QStringLiteral("a stock record is only %1 bytes long").arg(r.size()));
    const char *p = r.constData();
    StockRecord s;
    s.record = fromInt16Bytes(p + Record.offset);
    float *values[] = {&s.wtSheet, &s.basisWt, &s.optPercMu, &s.bindEffPerc, &s.minCtnReorder, &s.pressEffPerc,
                       &s.caliper, &s.thousPerCtn, &s.cost1Rate, &s.cost2Rate, &s.cost3Rate, &s.avail};
    // The order of values must match singles[0..11], so a field added to one needs the same place
    // in the other.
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

namespace {
// The figures bookings move: AVAIL, USED and the twelve months.
constexpr Field kMoved[] = {stock::Avail,    stock::Used,     stock::month(0), stock::month(1), stock::month(2),
                            stock::month(3), stock::month(4), stock::month(5), stock::month(6), stock::month(7),
                            stock::month(8), stock::month(9), stock::month(10), stock::month(11)};

float figureOf(const QByteArray &record, const Field &f)
{
    return fromMbfSingle(record.constData() + f.offset);
}

// A difference in words: "+0.2", "-1".
QString signedText(double d)
{
    // Positive differences get a "+", and negatives carry their own "-". With 7 significant
    // digits, 0.2 prints as "+0.2".
    return (d > 0 ? QStringLiteral("+") : QString()) + QString::number(d, 'g', 7);
}
} // namespace

std::optional<MovedFigures> movedFiguresNamed(const QByteArray &name)
{
    if (name == "stock")
        return MovedFigures{stock::StockId, kMoved};
    return std::nullopt;
}

QByteArray withFiguresMoved(const QByteArray &record, const QByteArray &from, const QByteArray &to, std::span<const Field> figures)
{
    QByteArray out = record;
    for (const Field &f : figures) {
        // The difference is taken in double, and only a nonzero one rewrites bytes, so unmoved
        // figures keep theirs exactly. Example: from AVAIL 5, to 4.8, record AVAIL 10 gives a
        // difference of -0.2, so 9.8 is written.
        const double by = double(figureOf(to, f)) - double(figureOf(from, f));
        if (by != 0)
            out.replace(f.offset, f.length, mbfSingle(float(double(figureOf(record, f)) + by)));
    }
    return out;
}

QString figuresMovedWords(const QByteArray &from, const QByteArray &to, std::span<const Field> figures)
{
    QStringList words;
    for (const Field &f : figures)
        if (const double by = double(figureOf(to, f)) - double(figureOf(from, f)); by != 0)
            words << f.label() + QLatin1Char(' ') + signedText(by);
    return words.join(QStringLiteral(", "));
}

dk::Outcome moveDOSStock(const Context &context, const StockMove &move, std::optional<StockFigures> &held)
{
    // Cleared first, so a failed write or an item not found leaves held empty.
    held.reset();
    return writeBack(context, [&] {
        // The month is clamped to 1..12, so 0 books into January and 13 into December.
        const Field month = stock::month(qBound(1, move.month, 12) - 1);
        DosFile f(dosPath(context.folder, QStringLiteral("stock.dat")));
        // A missing stock file is made, and stays, empty, when no item of
        // it is the move's.
        f.keep();
        // The whole file: no DOS program books an item (under its record's
        // lock) between the read and the write.
        DosFile::Lock lock = f.lockWhole();
        const QByteArray all = f.readAll();
        // Records sit every kStockLength bytes, but only kStockUsedLength of them are needed, so a
        // short trailing piece is skipped.
        for (qint64 at = 0; at + kStockUsedLength <= all.size(); at += kStockLength) {
            const QByteArray was = all.mid(at, kStockUsedLength);
            if (!stockRecordIs(was, move.stockId))
                continue;
            // The record as it stands, each figure moved by the booking's
            // difference alone.
            StockFigures now{figureOf(was, stock::Avail) + move.avail, figureOf(was, stock::Used) + move.used,
                             figureOf(was, month) + move.inMonth};
            const QByteArray record = RecordBuilder(was, f.name())
                                          .bytes(stock::Avail, mbfSingle(now.avail))
                                          .bytes(stock::Used, mbfSingle(now.used))
                                          .bytes(month, mbfSingle(now.inMonth))
                                          .record();
            // Noted as a move, so that its take-back takes off this
            // booking's difference alone once others booked the item.
            UndoStep step{UndoStep::Kind::Figures, f.name(), at, record, was, kStockLength};
            step.codec = "stock";
            UndoJournal::writeNoted(f, step);
            // Read back as the singles the file holds.
            held = StockFigures{figureOf(record, stock::Avail), figureOf(record, stock::Used), figureOf(record, month)};
            // Only the first matching record is booked; any later record with the same id stays
            // untouched.
            return;
        }
    });
}

} // namespace dk::dos
