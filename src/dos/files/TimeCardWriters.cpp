// The time card's write-back of time and material entries.
#include "DayFiles.h"
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "JobDetailFile.h"

#include "platform/Services.h"
#include "platform/clock/Clock.h"

namespace dk::dos {

namespace {
QDate currentDate()
{
    return dk::clock().today();
}

QString modaTimeFile(const dk::db::Row &moda)
{
    return modaFileName(moda.date(QStringLiteral("DATE")));
}
} // namespace

QString WriteDOSModaTime(const dk::db::Row &moda)
{
    return runWriteBack([&] {
        const QString name = modaTimeFile(moda);
        appendDayLine(name, modaLineOf(moda, false, name));
    });
}

QString WriteDOSJobTime(const QString &job, const dk::db::Row &jobRow)
{
    return runWriteBack([&] {
        const QString name = jobDetailName(job);
        appendJobDetail(name, {jobDetailRecordOf(jobRow, QStringLiteral("operation code"), name)});
    });
}

dk::Outcome WriteDOSModa(const dk::db::Row &moda)
{
    return writeBack([&] {
        const QString name = modaFileName(currentDate());
        appendDayLine(name, modaLineOf(moda, true, name));
    });
}

dk::Outcome WriteDOSInv(const dk::db::Row &inv)
{
    return writeBack([&] {
        const QString name = invFileName(currentDate());
        appendDayLine(name, invLineOf(inv, name));
    });
}

dk::Outcome WriteDOSJobMatl(const dk::db::Row &codeRow, const dk::db::Row &qtyRow)
{
    return writeBack([&] {
        const QString name = jobDetailName(codeRow.text(QStringLiteral("JOB")));
        appendJobDetail(name, {jobDetailRecordOf(codeRow, QStringLiteral("material code"), name),
                               jobDetailRecordOf(qtyRow, QStringLiteral("quantity"), name)});
    });
}

QString CheckDOSTimeEntry(const QString &emplId, const dk::db::Row &moda, const QString &job, const dk::db::Row &jobRow)
{
    return runWriteBack([&] {
        checkDosName(emplId, QStringLiteral("employee id"));
        if (moda.size() > 0)
            modaLineOf(moda, false, modaTimeFile(moda));
        if (jobRow.size() > 0)
            jobDetailRecordOf(jobRow, QStringLiteral("operation code"), jobDetailName(job));
    });
}

QString CheckDOSMatlEntry(const dk::db::Row &moda, const dk::db::Row &inv, const dk::db::Row &codeRow,
                          const dk::db::Row &qtyRow)
{
    return runWriteBack([&] {
        if (moda.size() > 0)
            modaLineOf(moda, true, modaFileName(currentDate()));
        if (inv.size() > 0)
            invLineOf(inv, invFileName(currentDate()));
        if (codeRow.size() > 0) {
            const QString name = jobDetailName(codeRow.text(QStringLiteral("JOB")));
            jobDetailRecordOf(codeRow, QStringLiteral("material code"), name);
            if (qtyRow.size() > 0)
                jobDetailRecordOf(qtyRow, QStringLiteral("quantity"), name);
        }
    });
}

} // namespace dk::dos
