// The employee's minutes file: one record per day booked, the day as
// "yymmdd" and the minutes booked on it, in date order. The DOS version
// looks a day up from the end of the file and stops at the first earlier
// day, so a day's record stands after every earlier day.
#include "EmplMinutesFile.h"
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "RecordBuilder.h"
#include "UndoJournal.h"
#include "dos/files/DosFiles.h"
#include "platform/text/HoursMinutes.h"
#include "platform/text/Numbers.h"

#include <map>

namespace dk::dos {

QByteArray minutesRecord(const QString &ymd, double minutes, const QString &fileName)
{
    return RecordBuilder(kMinutesLength, fileName).put(emplMinutes::Day, ymd).put(emplMinutes::Minutes, numberText(minutes)).record();
}

double dayOfMinutes(const QByteArray &record)
{
    return text::leadingNumber(fieldText(record, emplMinutes::Day));
}

double minutesIn(const QByteArray &record)
{
    return text::leadingNumber(fieldText(record, emplMinutes::Minutes));
}

namespace {
// An existing file named by two characters, the id and ".emp"; else the
// employee key and ".emp".
QString minutesFileName(const QString &folder, const QString &emplId)
{
    checkDosName(emplId, QStringLiteral("employee id"));
    const QString tail = emplId + QStringLiteral(".emp");
    const QStringList found = dosFileNames(folder, [&](const QString &n) {
        return n.size() == tail.size() + 2 && n.mid(2).compare(tail, Qt::CaseInsensitive) == 0;
    });
    return found.isEmpty() ? emplId + tail : found.first();
}

// A record the search reads must be a day ("yymmdd") and a number of
// minutes: the booking's minutes are added to it.
void checkMinutesRecord(const QByteArray &rec, const QString &name, qint64 n)
{
    bool day = true;
    for (const char c : fieldBytes(rec, emplMinutes::Day))
        day = day && c >= '0' && c <= '9';
    if (!day || !text::readsAsNumber(fieldText(rec, emplMinutes::Minutes)))
        throw DosError::damaged(name, QStringLiteral("record %1 is not a day's minutes: \"%2\"").arg(n).arg(fieldText(rec, emplMinutes::Day, emplMinutes::Minutes).trimmed()));
}

// The record before which the DOS version's search from the end stops
// looking for a day (key): the first record from the end of an earlier
// day. Its number, or 0 when every record is of the day or later; found:
// the record of the day the search meets first, else 0.
qint64 searchFromEnd(const QList<QByteArray> &records, double key, qint64 *found)
{
    *found = 0;
    for (qint64 n = records.size(); n >= 1; --n) {
        const double r = dayOfMinutes(records[n - 1]);
        if (r == key) {
            *found = n;
            return 0;
        }
        if (r < key)
            return n;
    }
    return 0;
}
} // namespace

void moveEmplMinutes(const QString &folder, const QString &emplId, const QDate &date, int minutes)
{
    if (!date.isValid())
        throw DosError(err::TypeMismatch, QStringLiteral("Type mismatch: the entry has no date"));
    const QString name = minutesFileName(folder, emplId);
    const QString day = ymdText(date);

    DosFile f(dosPath(folder, name));
    // The day's total is read, moved and written back under one lock.
    DosFile::Lock lock = f.lockWhole();
    const QByteArray all = f.readAll();
    const qint64 count = all.size() / kMinutesLength;
    const double key = text::leadingNumber(day);
    // Every record is read, so that the day's record is found wherever it
    // stands: a file written before records were kept in date order may
    // hold it before a later day, or twice.
    QList<QByteArray> records;
    QList<qint64> ofDay;
    double booked = 0;
    for (qint64 n = 1; n <= count; ++n) {
        const QByteArray rec = all.mid((n - 1) * kMinutesLength, kMinutesLength);
        checkMinutesRecord(rec, name, n);
        records << rec;
        if (dayOfMinutes(rec) == key) {
            ofDay << n;
            booked += minutesIn(rec);
        }
    }
    const QByteArray record = minutesRecord(day, booked + minutes, name);
    qint64 found = 0;
    const qint64 after = searchFromEnd(records, key, &found);

    if (ofDay.size() > 1 || (ofDay.size() == 1 && found != ofDay.first())) {
        // The day stands where the DOS version's search from the end does
        // not find it, or twice: a file written out of order. It is
        // rewritten whole in date order, one record a day (a day it held
        // twice with the sum of its records), the booking's day moved.
        std::map<double, QList<QByteArray>> days;
        for (const QByteArray &r : std::as_const(records))
            days[dayOfMinutes(r)] << r;
        days[key] = {record};
        QByteArray content;
        for (const auto &entry : days) {
            const QList<QByteArray> &held = entry.second;
            if (held.size() == 1) {
                content += held.first();
                continue;
            }
            double total = 0;
            for (const QByteArray &r : held)
                total += minutesIn(r);
            content += minutesRecord(fieldText(held.first(), emplMinutes::Day), total, name);
        }
        f.setLayout(kMinutesLength);
        f.replaceAll(content + all.mid(count * kMinutesLength));
        return;
    }

    // The day's record raised or lowered in place; a new day's record put
    // in where the search from the end finds it, so that the file stays in
    // date order: after the last record when the day is the latest, else
    // before the later days, which move along by one record.
    const qint64 at = (found ? found - 1 : after) * kMinutesLength;
    const bool inserted = !found && after < count;
    const QByteArray was = inserted ? all.mid(at) : all.mid(at, kMinutesLength);
    const QByteArray bytes = inserted ? record + was : record;
    // Noted as the minutes of this booking, so that a later booking's stay.
    UndoJournal *journal = UndoJournal::noting();
    const int step = journal ? journal->noteWrite({UndoStep::Kind::Minutes, f.name(), at, bytes, was, kMinutesLength, {}, count == 0})
                             : -1;
    {
        UndoJournal::Quiet quiet;
        f.write(at, bytes);
    }
    if (journal)
        journal->noteWritten(step);
}

dk::Outcome writeDOSEmplMinutes(const Context &context, const QString &emplId, const QDate &date, const QString &elapsed)
{
    return writeBack(context, [&] { moveEmplMinutes(context.folder, emplId, date, text::storedMinutes(elapsed).value_or(0)); });
}

} // namespace dk::dos
