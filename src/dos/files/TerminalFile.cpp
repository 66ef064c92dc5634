/*
 * Reads a terminal's status file and builds one. readTerminalFile splits the file into
 * fixed-length records with recordsOf and decodes each one with decodeTerminalRecord.
 * terminalRecord does the reverse: it lays the fields back into a blank record of the same layout.
 */
#include "TerminalFile.h"
#include "DosError.h"
#include "DosFormat.h"
#include "DosRecords.h"

#include <QFileInfo>

namespace dk::dos {

bool endsTerminalList(const QString &marker)
{
    // isEmpty is tested first, so at(0) never runs on an empty marker.
    return marker.isEmpty() || marker.startsWith(QLatin1Char('*')) || marker.at(0) == QChar(0) || marker.trimmed().isEmpty();
}

TerminalRecord decodeTerminalRecord(const QByteArray &r, const QString &fileName, qint64 recordNumber)
{
    if (r.size() < kTerminalLength)
        throw DosError::damaged(fileName, QStringLiteral("record %1 is only %2 bytes long").arg(recordNumber).arg(r.size()));
    using namespace terminal;
    return {fieldText(r, Marker), fieldText(r, OpCode), fieldText(r, TimeIn), fieldText(r, EmplId), fieldText(r, Date), fieldText(r, Job)};
}

QByteArray terminalRecord(const TerminalRecord &f)
{
    using namespace terminal;
    // The record starts as all blanks, so any bytes that no field covers stay blank.
    QByteArray r(kTerminalLength, ' ');
    for (const auto &[field, value] : {std::pair{Marker, f.marker}, {OpCode, f.opCode}, {TimeIn, f.timeIn}, {EmplId, f.emplId},
                                        {Date, f.date}, {Job, f.job}})
        r.replace(field.offset, field.length, fixedText(value, field.length));
    return r;
}

dk::Outcome readTerminalFile(const QString &path, TerminalFile &file)
{
    // Cleared before reading, and filled only by the move after success, so a thrown error leaves
    // it empty.
    file = {};
    const QString name = QFileInfo(path).fileName();
    TerminalFile read;
    try {
        const QByteArray bytes = readDosFile(path);
        // Judged on the raw first record, before any decoding.
        read.nothingOpen = bytes.left(kTerminalLength).trimmed().startsWith('*');
        const QList<QByteArray> whole = recordsOf(bytes, kTerminalLength);
        read.records.reserve(whole.size());
        for (qint64 i = 0; i < whole.size(); ++i)
            read.records << decodeTerminalRecord(whole[i], name, i + 1);
    } catch (const DosError &e) {
        // Only this error number becomes a refusal; every other DosError is a failure.
        if (e.number() == err::BadRecordNumber)
            return dk::Outcome::refused(e.description());
        return dk::Outcome::failed(e);
    }
    file = std::move(read);
    return dk::Outcome::done();
}

} // namespace dk::dos
