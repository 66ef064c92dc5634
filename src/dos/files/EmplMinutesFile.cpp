// The employee's minutes file: one record per day booked, the day as
// "yymmdd" and the minutes booked on it, a new day appended at the end.
#include "EmplMinutesFile.h"
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "RecordBuilder.h"
#include "UndoJournal.h"
#include "dos/files/DosFiles.h"
#include "database/RecordKeys.h"
#include "platform/text/HoursMinutes.h"
#include "platform/text/Numbers.h"

#include <algorithm>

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

QString minutesFileKey(const QString &emplId)
{
    const std::optional<QString> key = keyOf(emplId, recordKey::Employee.width);
    if (!key)
        throw DosRefusal(keyFormText(recordKey::Employee, emplId.trimmed(), QStringLiteral("of the employee's minutes")));
    return *key;
}

namespace {
// An existing file named by two characters, the id and ".emp"; else the
// id twice and ".emp". The id is the employee's key in its one form.
QString minutesFileName(const QString &folder, const QString &emplId)
{
    const QString key = minutesFileKey(emplId);
    const QString tail = key + QStringLiteral(".emp");
    const QStringList found = dosFileNames(folder, [&](const QString &n) {
        return n.size() == tail.size() + 2 && n.mid(2).compare(tail, Qt::CaseInsensitive) == 0;
    });
    return found.isEmpty() ? key + tail : found.first();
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

} // namespace

void moveEmplMinutes(const QString &folder, const QString &emplId, const QDate &date, int minutes)
{
    if (!date.isValid())
        throw DosError(err::TypeMismatch, QStringLiteral("Type mismatch: the entry has no date"));
    const QString name = minutesFileName(folder, emplId);
    const QString day = ymdText(date);

    DosFile f(dosPath(folder, name));
    // The day's records are read, moved and written back under one lock.
    DosFile::Lock lock = f.lockWhole();
    const QByteArray all = f.readAll();
    const qint64 count = all.size() / kMinutesLength;
    const double key = text::leadingNumber(day);
    // Every record is read, so that the day is found wherever it stands,
    // however the file is ordered: the DOS version looks a day up from the
    // end and stops at the first earlier day, so a file it wrote out of
    // order may hold the day before a later one, or twice.
    QList<qint64> ofDay;
    for (qint64 n = 1; n <= count; ++n) {
        const QByteArray rec = all.mid((n - 1) * kMinutesLength, kMinutesLength);
        checkMinutesRecord(rec, name, n);
        if (dayOfMinutes(rec) == key)
            ofDay << n;
    }

    // No record ever moves: the DOS version finds a record without a lock
    // and then writes it in place, so a record moved meanwhile would take
    // another day's total. A day with no record is appended at the end, as
    // the DOS time card appends (over a piece a killed write left there);
    // a day's minutes move in its last record, the one the DOS search meets
    // first. A day held twice counts as the sum of its records: minutes
    // taken off that the last record does not hold come off the records
    // before it, so that no record goes below nothing while the day holds
    // more.
    QList<std::pair<qint64, QByteArray>> writes; // offset, record
    if (ofDay.isEmpty()) {
        writes.append({count * kMinutesLength, minutesRecord(day, minutes, name)});
    } else {
        double left = minutes;
        for (qsizetype i = ofDay.size() - 1; i >= 0 && left != 0; --i) {
            const qint64 at = (ofDay[i] - 1) * kMinutesLength;
            const double held = minutesIn(all.mid(at, kMinutesLength));
            const double by = (left > 0 || i == 0) ? left : std::max(left, -std::max(held, 0.0));
            if (by == 0)
                continue;
            writes.append({at, minutesRecord(day, held + by, name)});
            left -= by;
        }
    }
    for (const auto &[at, record] : std::as_const(writes)) {
        // Noted as this booking's minutes, so that another booking's stay
        // when it is taken back.
        UndoJournal::writeNoted(
            f, {UndoStep::Kind::Minutes, f.name(), at, record, all.mid(at, kMinutesLength), kMinutesLength, {}, count == 0});
    }
}

dk::Outcome writeDOSEmplMinutes(const Context &context, const QString &emplId, const QDate &date, const QString &elapsed)
{
    return writeBack(context, [&] { moveEmplMinutes(context.folder, emplId, date, text::storedMinutes(elapsed).value_or(0)); });
}

} // namespace dk::dos
