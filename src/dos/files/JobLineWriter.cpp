// The job labour-line editor's write-back: the job detail file first, then
// the transaction day file of the line's date.
#include "DayFiles.h"
#include "DosError.h"
#include "DosFormat.h"
#include "JobDetailFile.h"

namespace dk::dos {

dk::Outcome writeDOSJobLine(const Context &context, const JobLine &line, bool &adding, int kind)
{
    return writeBack(context, [&] {
        const QString name = jobDetailName(line.job);
        if (!line.now.date.isValid())
            throw DosError(err::TypeMismatch, QStringLiteral("Type mismatch: the line has no date"));
        JobDetailFields f;
        f.emplId = zeroPadded(line.now.emplId, jobDetail::EmplId.length);
        f.date = dateText(line.now.date);
        f.start = typedTimeField(line.now.start, QStringLiteral("start time"));
        f.end = typedTimeField(line.now.end, QStringLiteral("end time"));
        f.elapsed = typedTimeField(line.now.elapsed, QStringLiteral("elapsed time"));
        f.code = line.now.code.trimmed();
        // Both files' records are built (and checked) before either is written.
        const QByteArray record = jobDetailRecord(f, kind == 2 ? QStringLiteral("quantity") : QStringLiteral("code"), name);
        const DayLinePlan day = planJobLineDay(line, kind);
        writeJobLineDetail(context.folder, line, adding, record);
        writeJobLineDay(context.folder, day, line, adding);
    });
}

dk::Outcome deleteDOSJobLine(const Context &context, const JobLine &line)
{
    return writeBack(context, [&] {
        deleteJobLineDetail(context.folder, line);
        deleteJobLineDay(context.folder, line);
    });
}

} // namespace dk::dos
