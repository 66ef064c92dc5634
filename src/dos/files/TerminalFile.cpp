#include "TerminalFile.h"
#include "DosError.h"
#include "DosFormat.h"
#include "DosRecords.h"

#include <QFileInfo>

namespace dk::dos {

bool endsTerminalList(const QString &marker)
{
    return marker.isEmpty() || marker.startsWith(QLatin1Char('*')) || marker.at(0) == QChar(0) || marker.trimmed().isEmpty();
}

TerminalRecord decodeTerminalRecord(const QByteArray &r, const QString &fileName, qint64 recordNumber)
{
    if (r.size() < kTerminalLength)
        throw DosError::damaged(fileName, QStringLiteral("record %1 is only %2 bytes long").arg(recordNumber).arg(r.size()));
    return {fieldText(r, 0, 16), fieldText(r, 17, 5), fieldText(r, 36, 5),
            fieldText(r, 50, 2), fieldText(r, 53, 8), fieldText(r, 108, 8)};
}

QByteArray terminalRecord(const TerminalRecord &f)
{
    QByteArray r(kTerminalLength, ' ');
    r.replace(0, 16, fixedText(f.marker, 16));
    r.replace(17, 5, fixedText(f.opCode, 5));
    r.replace(36, 5, fixedText(f.timeIn, 5));
    r.replace(50, 2, fixedText(f.emplId, 2));
    r.replace(53, 8, fixedText(f.date, 8));
    r.replace(108, 8, fixedText(f.job, 8));
    return r;
}

dk::Outcome readTerminalFile(const QString &path, TerminalFile &file)
{
    file = {};
    const QString name = QFileInfo(path).fileName();
    TerminalFile read;
    try {
        const QByteArray bytes = readDosFile(path);
        read.nothingOpen = bytes.left(kTerminalLength).trimmed().startsWith('*');
        const QList<QByteArray> whole = recordsOf(bytes, kTerminalLength);
        read.records.reserve(whole.size());
        for (qint64 i = 0; i < whole.size(); ++i)
            read.records << decodeTerminalRecord(whole[i], name, i + 1);
    } catch (const DosError &e) {
        if (e.number() == err::BadRecordNumber)
            return dk::Outcome::refused(e.description());
        return dk::Outcome::failed(e);
    }
    file = std::move(read);
    return dk::Outcome::done();
}

} // namespace dk::dos
