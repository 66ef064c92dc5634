// The employee's minutes file: one record per day booked, the day as
// "yymmdd" and the minutes booked on it, in the order first booked.
#include "EmplMinutesFile.h"
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "RecordBuilder.h"
#include "UndoJournal.h"
#include "dos/files/DosFiles.h"
#include "platform/text/HoursMinutes.h"
#include "platform/text/Numbers.h"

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
    qint64 found = 0;
    double booked = 0;
    for (qint64 n = count; n >= 1; --n) {
        const QByteArray rec = all.mid((n - 1) * kMinutesLength, kMinutesLength);
        checkMinutesRecord(rec, name, n);
        const double r = dayOfMinutes(rec);
        if (key > r)
            break;
        if (key == r) {
            found = n;
            booked = minutesIn(rec);
            break;
        }
    }
    const QByteArray record = minutesRecord(day, booked + minutes, name);
    const qint64 at = ((found ? found : count + 1) - 1) * kMinutesLength;
    // Noted as the minutes of this booking, so that a later booking's stay.
    UndoJournal *journal = UndoJournal::noting();
    const int step = journal ? journal->noteWrite({UndoStep::Kind::Minutes, f.name(), at, record, all.mid(at, kMinutesLength),
                                                   kMinutesLength, {}, count == 0})
                             : -1;
    {
        UndoJournal::Quiet quiet;
        f.write(at, record);
    }
    if (journal)
        journal->noteWritten(step);
}

dk::Outcome writeDOSEmplMinutes(const Context &context, const QString &emplId, const QDate &date, const QString &elapsed)
{
    return writeBack(context, [&] { moveEmplMinutes(context.folder, emplId, date, text::storedMinutes(elapsed).value_or(0)); });
}

} // namespace dk::dos
