#include "HeaderFile.h"
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "EmployeeFile.h"
#include "ProductFile.h"
#include "UndoJournal.h"
#include "WrittenFiles.h"
#include "platform/text/Numbers.h"

#include <cmath>

namespace dk::dos {

HeaderCodec lastRecordCodec(int recordLength)
{
    HeaderCodec c;
    c.read = [](const QByteArray &header) -> std::optional<qint64> {
        QString t = QString::fromLatin1(header);
        t.remove(QLatin1Char(' '));
        if (t.isEmpty())
            return 0;
        const auto n = text::numberOf(t);
        if (!n || *n != std::floor(*n) || std::fabs(*n) > 1e12)
            return std::nullopt;
        return qint64(*n);
    };
    c.make = [recordLength](qint64 last, const QByteArray &) { return lastRecordHeader(last, recordLength); };
    c.name = "last";
    return c;
}

std::optional<HeaderCodec> headerCodecNamed(const QByteArray &name, int recordLength)
{
    if (name == "last")
        return lastRecordCodec(recordLength);
    if (name == "employee")
        return employeeHeaderCodec();
    if (name == "product")
        return productHeaderCodec();
    return std::nullopt;
}

namespace {
// The last record's number from a header already read; header is empty when
// the file holds no record.
qint64 lastRecordOf(const QString &name, qint64 count, const QByteArray &header, const HeaderCodec &codec)
{
    if (count == 0)
        return 0;
    const auto last = codec.read(header);
    if (!last)
        throw DosError::damaged(name, QStringLiteral("its first record does not hold the number of its last record"));
    if (*last < 1 || *last > count)
        throw DosError::damaged(name, QStringLiteral("its first record names record %1 as the last one, but the file holds %2 records")
                                          .arg(*last)
                                          .arg(count));
    return *last;
}
} // namespace

qint64 checkedLastRecord(const DosFile &f, int recordLength, const HeaderCodec &codec)
{
    const qint64 count = f.size() / recordLength;
    return lastRecordOf(f.name(), count, count == 0 ? QByteArray() : f.read(0, recordLength), codec);
}

qint64 checkedLastRecord(const QByteArray &bytes, int recordLength, const HeaderCodec &codec, const QString &fileName)
{
    return lastRecordOf(fileName, bytes.size() / recordLength, bytes.left(recordLength), codec);
}

QList<QByteArray> countedRecords(const DosFile &f, const QByteArray &content, int recordLength, const HeaderCodec &codec)
{
    const qint64 count = content.size() / recordLength;
    const qint64 last = lastRecordOf(f.name(), count, content.left(recordLength), codec);
    QList<QByteArray> records;
    for (qint64 r = 2; r <= last; ++r)
        records << content.mid((r - 1) * recordLength, recordLength);
    return records;
}

void appendCounted(DosFile &f, int recordLength, const QList<QByteArray> &records, const HeaderCodec &codec, bool wholeFileLock)
{
    DosFile::Lock lock = wholeFileLock ? f.lockWhole() : f.lock(0, recordLength);
    // The header is read once: for its count and as the base of the new one.
    const qint64 count = f.size() / recordLength;
    const QByteArray old = count == 0 ? QByteArray() : f.read(0, recordLength);
    const qint64 last = lastRecordOf(f.name(), count, old, codec);
    const qint64 first = last == 0 ? 1 : last; // the record the new ones follow
    QByteArray block;
    for (const QByteArray &r : records)
        block += r;
    const QByteArray header = codec.make(first + records.size(), old);
    const qint64 at = first * recordLength;
    UndoJournal *journal = UndoJournal::noting();
    int step = -1;
    if (journal) {
        UndoStep s{UndoStep::Kind::Counted, f.name(), at, block, f.read(at, block.size()), recordLength,
                   count == 0 ? f.read(0, recordLength) : old, count == 0};
        s.codec = codec.name;
        step = journal->noteWrite(s, f);
    }
    UndoJournal::Quiet quiet;
    if (last == 0) {
        // A new file gets its header and records in one write: never a
        // record without the header that makes the file readable.
        f.write(0, header + block);
    } else {
        // The records first, and on the disk before the header that counts
        // them is written: a header never counts a record that is not
        // there, on the disk as in the cache. Inside a save, whose writes
        // otherwise reach the disk together before its commit, a cut could
        // keep the header without them, for the DOS version to read first.
        f.write(at, block);
        if (WrittenFiles::syncsDeferred())
            f.sync();
        // The header's write leaves the step's mark too.
        if (const std::optional<qint64> mark = journal ? journal->markOf(step) : std::nullopt)
            f.markNextWrite(*mark);
        f.write(0, header);
    }
    if (journal)
        journal->noteWritten(step);
}

} // namespace dk::dos
