// The time card's write-back of time and material entries.
#include "DayFiles.h"
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "EmplMinutesFile.h"
#include "JobDetailFile.h"

namespace dk::dos {

namespace {
// A line goes to the day file of its row's day: the booked day of a time
// entry, the save's own day of a material entry (never the clock's at the
// moment of writing, which a save across midnight would put a day later).
QString modaDayFile(const dk::db::Row &moda)
{
    // The day comes from the row's DATE column, so the file is picked by the booked day.
    return modaFileName(moda.date(QStringLiteral("DATE")));
}

QString invDayFile(const dk::db::Row &inv)
{
    return invFileName(inv.date(QStringLiteral("DATE")));
}
} // namespace

// Differs from writeDOSModa only in the false passed to modaLineOf. Both append to the day file
// that the row's date names.
dk::Outcome writeDOSModaTime(const Context &context, const dk::db::Row &moda)
{
    return writeBack(context, [&] {
        const QString name = modaDayFile(moda);
        appendDayLine(context.folder, name, modaLineOf(moda, false, name));
    });
}

// Appends a single record labelled "operation code" to the detail file named by the job argument.
dk::Outcome writeDOSJobTime(const Context &context, const QString &job, const dk::db::Row &jobRow)
{
    return writeBack(context, [&] {
        const QString name = jobDetailName(job);
        appendJobDetail(context.folder, name, {jobDetailRecordOf(jobRow, QStringLiteral("operation code"), name)});
    });
}

dk::Outcome writeDOSModa(const Context &context, const dk::db::Row &moda)
{
    return writeBack(context, [&] {
        const QString name = modaDayFile(moda);
        appendDayLine(context.folder, name, modaLineOf(moda, true, name));
    });
}

dk::Outcome writeDOSInv(const Context &context, const dk::db::Row &inv)
{
    return writeBack(context, [&] {
        const QString name = invDayFile(inv);
        appendDayLine(context.folder, name, invLineOf(inv, name));
    });
}

// Both records go to the file named by codeRow's JOB, in one append call, the code record before
// the quantity record.
dk::Outcome writeDOSJobMatl(const Context &context, const dk::db::Row &codeRow, const dk::db::Row &qtyRow)
{
    return writeBack(context, [&] {
        const QString name = jobDetailName(codeRow.text(QStringLiteral("JOB")));
        appendJobDetail(context.folder, name, {jobDetailRecordOf(codeRow, QStringLiteral("material code"), name),
                               jobDetailRecordOf(qtyRow, QStringLiteral("quantity"), name)});
    });
}

// Builds the same names and lines as writeDOSModaTime and writeDOSJobTime but appends nothing,
// discarding each result. A row of size 0 is skipped, and the minutes key is computed only for
// emplId.
dk::Outcome checkDOSTimeEntry(const Context &context, const QString &emplId, const dk::db::Row &moda, const QString &job,
                              const dk::db::Row &jobRow)
{
    return writeBack(context, [&] {
        minutesFileKey(emplId);
        if (moda.size() > 0)
            modaLineOf(moda, false, modaDayFile(moda));
        if (jobRow.size() > 0)
            jobDetailRecordOf(jobRow, QStringLiteral("operation code"), jobDetailName(job));
    });
}

// The material counterpart of checkDOSTimeEntry. It converts the rows that writeDOSModa,
// writeDOSInv and writeDOSJobMatl would write, and skips any row of size 0.
dk::Outcome checkDOSMatlEntry(const Context &context, const dk::db::Row &moda, const dk::db::Row &inv,
                              const dk::db::Row &codeRow, const dk::db::Row &qtyRow)
{
    return writeBack(context, [&] {
        if (moda.size() > 0)
            modaLineOf(moda, true, modaDayFile(moda));
        if (inv.size() > 0)
            invLineOf(inv, invDayFile(inv));
        if (codeRow.size() > 0) {
            // The quantity row is checked only under a code row and against the same file, as
            // writeDOSJobMatl writes the two together.
            const QString name = jobDetailName(codeRow.text(QStringLiteral("JOB")));
            jobDetailRecordOf(codeRow, QStringLiteral("material code"), name);
            if (qtyRow.size() > 0)
                jobDetailRecordOf(qtyRow, QStringLiteral("quantity"), name);
        }
    });
}

} // namespace dk::dos
