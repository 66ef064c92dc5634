/*
 * Totals the minutes per employee and day from the DOS employee minutes files and from the daily
 * transaction files, and lists the days where the two disagree. It also acts out the DOS version
 * finding a day's minutes record and booking into it under a record lock. Both totals use keys of
 * the form "employee|yyyy-mm-dd", so the two maps line up.
 */
#include "DosMinutes.h"
#include "DosRecordLock.h"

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
    // Two-digit years are taken as 20yy; an invalid date leaves the date part of the key empty.
    return empl + QLatin1Char('|') + QDate(2000 + yy, mm, dd).toString(Qt::ISODate);
}
} // namespace

QMap<QString, double> minutesFileDays(const QString &dosFolder)
{
    QMap<QString, double> days;
    const QDir dir(dosFolder);
    for (const QString &n : dir.entryList({QStringLiteral("*.emp")}, QDir::Files)) {
        // From "0707.emp" this drops the 4-character extension and the first two characters, which
        // gives employee "07".
        const QString empl = n.left(n.size() - 4).mid(2);
        const QByteArray bytes = bytesOf(dir.filePath(n));
        // Only whole records are read, so a trailing partial record is skipped. Records for the
        // same day add together.
        for (qsizetype at = 0; at + dos::kMinutesLength <= bytes.size(); at += dos::kMinutesLength) {
            const QByteArray rec = bytes.mid(at, dos::kMinutesLength);
            // A record starts with yyMMdd, so "070827" is keyed as 2007-08-27.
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
    // Day files are named mmdd.yy after "moda": in "moda0827.07" the month 08 is at 4, the day 27
    // at 6 and the year 07 at 9.
    for (const QString &n : dir.entryList({QStringLiteral("moda????.??")}, QDir::Files)) {
        const QByteArray bytes = bytesOf(dir.filePath(n));
        // The loop steps by the full line length but needs only the text part present, so a last
        // line missing its trailing bytes still counts.
        for (qsizetype at = 0; at + dos::dayLine::textLength <= bytes.size(); at += dos::kModaLineLength) {
            const QByteArray l = bytes.mid(at, dos::kModaLineLength);
            // Lines with a quantity are skipped; only lines without one add their elapsed minutes,
            // and an unreadable elapsed field adds 0.
            if (!dos::fieldText(l, dos::dayLine::Qty).trimmed().isEmpty())
                continue;
            days[dayKey(dos::fieldText(l, dos::dayLine::EmplId).trimmed(), n.mid(9, 2).toInt(), n.mid(4, 2).toInt(), n.mid(6, 2).toInt())] +=
                text::storedMinutes(dos::fieldText(l, dos::dayLine::Elapsed)).value_or(0);
        }
    }
    return days;
}

qint64 dosVersionFinds(const QByteArray &file, const QDate &day)
{
    // Searches from the last record backward and relies on the records being in ascending day
    // order: the first earlier day ends the search with 0, meaning not found.
    const double key = dos::dayOfMinutes(minutesRecordOf(day, 0));
    for (qint64 n = file.size() / dos::kMinutesLength; n >= 1; --n) {
        const double d = dos::dayOfMinutes(file.mid((n - 1) * dos::kMinutesLength, dos::kMinutesLength));
        if (d == key)
            return n;
        if (d < key)
            return 0;
    }
    return 0;
}

QByteArray minutesRecordOf(const QDate &day, double minutes)
{
    return dos::minutesRecord(day.toString(QStringLiteral("yyMMdd")), minutes, QStringLiteral("test.emp"));
}

void dosVersionBooks(const QString &path, const QDate &day, int minutes, qint64 found)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return;
    // With no record found, the write goes at the end, rounded down to a whole record. With
    // 40-byte records, a 130-byte file takes the new record at byte 120.
    const qint64 at = found > 0 ? (found - 1) * dos::kMinutesLength : f.size() / dos::kMinutesLength * dos::kMinutesLength;
    // The record alone is locked while it is written.
    const DosRecordLock lock(f, at, dos::kMinutesLength);
    f.seek(at);
    // The record it found, read again as it writes it.
    const double held = found > 0 ? dos::minutesIn(f.read(dos::kMinutesLength)) : 0.0;
    f.seek(at);
    f.write(minutesRecordOf(day, held + minutes));
    f.flush();
}

void dosVersionBooks(const QString &path, const QDate &day, int minutes)
{
    QFile f(path);
    // A missing file reads as empty, so nothing is found and the booking becomes the first record
    // of the file that the ReadWrite open creates.
    const QByteArray all = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    f.close();
    dosVersionBooks(path, day, minutes, dosVersionFinds(all, day));
}

QStringList minutesAgainstDayFiles(const QString &dosFolder)
{
    const QMap<QString, double> lines = dayFileMinutes(dosFolder);
    const QMap<QString, double> files = minutesFileDays(dosFolder);
    // Keys from both sides are merged, so a day present on only one side is compared against 0 on
    // the other.
    QStringList days = lines.keys() + files.keys();
    days.removeDuplicates();
    days.sort();
    QStringList differ;
    // Minutes are compared as exact doubles; each day that differs gives one line, in key order.
    for (const QString &d : days)
        if (lines.value(d) != files.value(d))
            differ << QStringLiteral("%1: the day file holds %2 minutes, the minutes file %3").arg(d).arg(lines.value(d)).arg(files.value(d));
    return differ;
}

} // namespace dk::test
