// The job labour-line editor's write-back: the job detail file first (the
// line's record, and that of the other row of its material booking when
// that row moves with it), then the transaction day file of the line's date
// (and, for a line moved to another day, the file of its old day), then the
// minutes files of the employees whose labour lines the day files gained or
// lost.
#include "DayFiles.h"
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "EmplMinutesFile.h"
#include "JobDetailFile.h"

#include "platform/text/HoursMinutes.h"

#include <algorithm>

namespace dk::dos {

namespace {
// Minutes a day file gained (+) or lost (-) for an employee.
struct DayMinutes {
    QString emplId;
    QDate day;
    int minutes = 0;
};

int minutesOf(const JobLineValues &v)
{
    return text::storedMinutes(v.elapsed).value_or(0);
}

// A line the files hold (its old values given) saved with another date.
bool movedToAnotherDay(const JobLine &line, bool adding)
{
    return !adding && !line.before.emplId.trimmed().isEmpty() && line.before.date.isValid() && line.before.date != line.now.date;
}

// Each employee's minutes file moves by what the day files gained and lost
// for that employee and day, one move a day; a day that comes out even is
// not written.
void moveMinutes(const QString &folder, const QList<DayMinutes> &changes)
{
    QList<DayMinutes> days;
    for (const DayMinutes &c : changes) {
        const auto same = std::find_if(days.begin(), days.end(), [&](const DayMinutes &d) {
            return d.day == c.day && d.emplId.compare(c.emplId, Qt::CaseInsensitive) == 0;
        });
        if (same != days.end())
            same->minutes += c.minutes;
        else
            days << c;
    }
    for (const DayMinutes &d : days)
        if (d.minutes != 0)
            moveEmplMinutes(folder, d.emplId, d.day, d.minutes);
}

// The job detail record of a line's new values, for the file name; kind
// names its code field in a refusal.
QByteArray detailRecordOf(const JobLine &line, int kind, const QString &name)
{
    JobDetailFields f;
    f.emplId = employeeIdField(line.now.emplId);
    f.date = dateText(line.now.date);
    f.start = typedTimeField(line.now.start, QStringLiteral("start time"));
    f.end = typedTimeField(line.now.end, QStringLiteral("end time"));
    f.elapsed = typedTimeField(line.now.elapsed, QStringLiteral("elapsed time"));
    f.code = line.now.code.trimmed();
    return jobDetailRecord(f, kind == 2 ? QStringLiteral("quantity") : QStringLiteral("code"), name);
}
} // namespace

dk::Outcome writeDOSJobLine(const Context &context, const JobLine &line, bool &adding, int kind, const JobLine *partner)
{
    return writeBack(context, [&] {
        const QString name = jobDetailName(line.job);
        if (!line.now.date.isValid() || (partner && !partner->now.date.isValid()))
            throw DosError(err::TypeMismatch, QStringLiteral("Type mismatch: the line has no date"));
        // Both files' records (the partner's too) are built and checked,
        // and the minutes file's name, before any file is written.
        const QByteArray record = detailRecordOf(line, kind, name);
        const QByteArray partnerRecord = partner ? detailRecordOf(*partner, kind == 1 ? 2 : 1, name) : QByteArray();
        const DayLinePlan day = planJobLineDay(line, kind);
        if (kind == 0)
            minutesFileKey(line.now.emplId);
        writeJobLineDetail(context.folder, line, adding, record);
        if (partner)
            writeJobLineDetail(context.folder, *partner, false, partnerRecord);
        QList<DayMinutes> moved;
        if (movedToAnotherDay(line, adding)) {
            // The old day's file drops the line as a delete of it does, and
            // the new day's file gets it: it stands in one day file.
            QByteArray was;
            if (dropJobLineDay(context.folder, line, kind, &was))
                moved << DayMinutes{line.before.emplId.trimmed(), line.before.date, -minutesOf(line.before)};
            appendJobLineDay(context.folder, day, was);
        } else if (writeJobLineDay(context.folder, day, line, adding)) {
            // The line the day file held, in the file of the line's date,
            // gave way to the line as saved.
            moved << DayMinutes{line.before.emplId.trimmed(), line.now.date, -minutesOf(line.before)};
        }
        if (kind != 0)
            return;
        moved << DayMinutes{line.now.emplId.trimmed(), line.now.date, minutesOf(line.now)};
        moveMinutes(context.folder, moved);
    });
}

dk::Outcome deleteDOSJobLine(const Context &context, const JobLine &line, int kind)
{
    return writeBack(context, [&] {
        deleteJobLineDetail(context.folder, line);
        if (deleteJobLineDay(context.folder, line) && kind == 0)
            moveMinutes(context.folder, {{line.before.emplId.trimmed(), line.before.date, -minutesOf(line.before)}});
    });
}

} // namespace dk::dos
