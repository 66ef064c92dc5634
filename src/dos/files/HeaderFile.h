#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace dk::dos {

class DosFile;
class UndoJournal;

// How a record file names its last record in record 1.
struct HeaderCodec {
    // The last record number the header holds; nullopt when it holds none.
    std::function<std::optional<qint64>(const QByteArray &header)> read;
    // The header naming last as the last record; old is the header as it
    // was (empty for a file that has none yet).
    std::function<QByteArray(qint64 last, const QByteArray &old)> make;
    // The header's name in a journal of DOS writes (headerCodecNamed).
    QByteArray name;
};

// The "LastRecordHeader" of the job register, the job history and the job
// detail files: a blank and the number, padded to the record length.
HeaderCodec lastRecordCodec(int recordLength);
// The header of a name a codec gives ("last", "employee", "product") for
// records of recordLength bytes; nullopt for a name of none.
std::optional<HeaderCodec> headerCodecNamed(const QByteArray &name, int recordLength);

// The last record that record 1 names: 0 for a file without a whole record;
// a header that names no record of the file is a damaged file (DosError).
qint64 checkedLastRecord(const DosFile &f, int recordLength, const HeaderCodec &codec);
// The same of a file's bytes, already read; fileName names it in errors.
qint64 checkedLastRecord(const QByteArray &bytes, int recordLength, const HeaderCodec &codec, const QString &fileName);

// The records that record 1 counts, from record 2 to the last it names, out
// of the file's bytes (none for a file without a whole record). Whole
// records past the last one are not part of the file: what a write cut
// short left behind. A damaged header is a DosError naming the file.
QList<QByteArray> countedRecords(const DosFile &f, const QByteArray &content, int recordLength, const HeaderCodec &codec);

// Appends records after the last record that record 1 names and then raises
// the header by their number; the header's read, the records and the header
// write all happen under one lock (record 1, or the whole file). The records
// are on the disk before the header is written. A file without a whole
// record gets its header with the records. The two writes are noted as one
// in the journal of DOS writes being kept, when one is.
void appendCounted(DosFile &f, int recordLength, const QList<QByteArray> &records, const HeaderCodec &codec,
                   bool wholeFileLock);

} // namespace dk::dos
