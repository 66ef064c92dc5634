#include "DosMinutes.h"

#include "dos/files/EmplMinutesFile.h"
#include "dos/files/FieldTable.h"
#include "dos/files/RecordLayouts.h"
#include "platform/text/HoursMinutes.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace dk::test {

namespace {
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString dayKey(const QString &empl, int yy, int mm, int dd)
{
    return empl + QLatin1Char('|') + QDate(2000 + yy, mm, dd).toString(Qt::ISODate);
}
} // namespace

QMap<QString, double> minutesFileDays(const QString &dosFolder)
{
    QMap<QString, double> days;
    const QDir dir(dosFolder);
    for (const QString &n : dir.entryList({QStringLiteral("*.emp")}, QDir::Files)) {
        const QString empl = n.left(n.size() - 4).mid(2);
        const QByteArray bytes = bytesOf(dir.filePath(n));
        for (qsizetype at = 0; at + dos::kMinutesLength <= bytes.size(); at += dos::kMinutesLength) {
            const QByteArray rec = bytes.mid(at, dos::kMinutesLength);
            const QByteArray ymd = rec.left(6);
            days[dayKey(empl, ymd.left(2).toInt(), ymd.mid(2, 2).toInt(), ymd.mid(4, 2).toInt())] += dos::minutesIn(rec);
        }
    }
    return days;
}

QMap<QString, double> dayFileMinutes(const QString &dosFolder)
{
    QMap<QString, double> days;
    const QDir dir(dosFolder);
    for (const QString &n : dir.entryList({QStringLiteral("moda????.??")}, QDir::Files)) {
        const QByteArray bytes = bytesOf(dir.filePath(n));
        for (qsizetype at = 0; at + dos::dayLine::textLength <= bytes.size(); at += dos::kModaLineLength) {
            const QByteArray l = bytes.mid(at, dos::kModaLineLength);
            if (!dos::fieldText(l, dos::dayLine::Qty).trimmed().isEmpty())
                continue;
            days[dayKey(dos::fieldText(l, dos::dayLine::EmplId).trimmed(), n.mid(9, 2).toInt(), n.mid(4, 2).toInt(), n.mid(6, 2).toInt())] +=
                text::storedMinutes(dos::fieldText(l, dos::dayLine::Elapsed)).value_or(0);
        }
    }
    return days;
}

QStringList minutesAgainstDayFiles(const QString &dosFolder)
{
    const QMap<QString, double> lines = dayFileMinutes(dosFolder);
    const QMap<QString, double> files = minutesFileDays(dosFolder);
    QStringList days = lines.keys() + files.keys();
    days.removeDuplicates();
    days.sort();
    QStringList differ;
    for (const QString &d : days)
        if (lines.value(d) != files.value(d))
            differ << QStringLiteral("%1: the day file holds %2 minutes, the minutes file %3").arg(d).arg(lines.value(d)).arg(files.value(d));
    return differ;
}

} // namespace dk::test
