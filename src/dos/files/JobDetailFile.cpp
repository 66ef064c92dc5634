#include "JobDetailFile.h"
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "HeaderFile.h"
#include "RecordBuilder.h"

#include <cerrno>

namespace dk::dos {

QString jobDetailName(const QString &job, const QString &extension)
{
    const QString j = jobNumberField(job);
    checkDosName(j, QStringLiteral("job number"));
    return j + extension;
}

QByteArray jobDetailRecord(const JobDetailFields &f, const QString &codeLabel, const QString &fileName)
{
    using namespace jobDetail;
    return RecordBuilder(kJobDetailLength, fileName)
        .put(EmplId, f.emplId)
        .put(EmplIdAgain, f.emplId)
        .put(Date, f.date)
        .put(Start, f.start)
        .put(End, f.end)
        .put(Elapsed, f.elapsed)
        .put(Code, f.code, codeLabel)
        .record();
}

QByteArray jobDetailRecordOf(const dk::db::Row &row, const QString &codeLabel, const QString &fileName)
{
    JobDetailFields f;
    f.emplId = row.text(QStringLiteral("EMPLID"));
    f.date = dateText(row.date(QStringLiteral("DATE")));
    f.start = timeText(row.time(QStringLiteral("LOGINTIME")));
    f.end = timeText(row.time(QStringLiteral("LOGOUTTIME")));
    f.elapsed = row.text(QStringLiteral("ELAPSED"));
    f.code = row.text(QStringLiteral("CODE"));
    return jobDetailRecord(f, codeLabel, fileName);
}

bool jobDetailMatches(const QByteArray &record, const JobLineValues &before)
{
    using namespace jobDetail;
    if (record.size() < kJobDetailLength || before.emplId.trimmed().isEmpty())
        return false;
    const auto holds = [&](const Field &f, const QString &value) { return fieldBytes(record, f) == fixedText(value, f.length); };
    const QString empl = employeeIdField(before.emplId);
    return holds(EmplId, empl) && holds(EmplIdAgain, empl) && holds(Date, dateText(before.date))
        && holds(Start, before.start) && holds(End, before.end) && holds(Elapsed, before.elapsed)
        && fieldText(record, Code).trimmed() == before.code.trimmed();
}

void appendJobDetail(const QString &folder, const QString &fileName, const QList<QByteArray> &records)
{
    // Opened by the name as spelled: a file of another spelling is found by
    // the creation step, under the folder's turn, as dosPath would find it.
    DosFile f(dosFolder(folder) + fileName);
    appendCounted(f, kJobDetailLength, records, lastRecordCodec(kJobDetailLength), true);
}

void writeJobLineDetail(const QString &folder, const JobLine &line, bool adding, const QByteArray &record)
{
    const QString name = jobDetailName(line.job);
    DosFile f(dosPath(folder, name));
    const HeaderCodec codec = lastRecordCodec(kJobDetailLength);
    // Record 1 is held from the search to the write, so that no other
    // station appends in between.
    DosFile::Lock headerLock = f.lock(0, kJobDetailLength);
    if (!adding) {
        const QByteArray all = f.readAll();
        const qint64 count = all.size() / kJobDetailLength;
        for (qint64 r = 2; r <= count; ++r) {
            if (jobDetailMatches(all.mid(r * kJobDetailLength - kJobDetailLength, kJobDetailLength), line.before)) {
                DosFile::Lock recordLock = f.lock((r - 1) * kJobDetailLength, kJobDetailLength);
                f.write((r - 1) * kJobDetailLength, record);
                return;
            }
        }
    }
    appendCounted(f, kJobDetailLength, {record}, codec, false);
}

void deleteJobLineDetail(const QString &folder, const JobLine &line)
{
    const QString name = jobDetailName(line.job);
    if (!dosFileExists(folder, name))
        return;
    DosFile f(dosPath(folder, name));
    f.setLayout(kJobDetailLength, lastRecordCodec(kJobDetailLength));
    DosFile::Lock lock = f.lockWhole();
    const QByteArray all = f.readAll();
    if (all.isEmpty())
        return;
    const qint64 count = all.size() / kJobDetailLength;
    for (qint64 r = 2; r <= count; ++r) {
        const qint64 at = (r - 1) * kJobDetailLength;
        if (!jobDetailMatches(all.mid(at, kJobDetailLength), line.before))
            continue;
        // The records before and after the line, and CR LF, as the DOS
        // version leaves a rewritten file; then the header counts the records.
        QByteArray rest = all.left(count * kJobDetailLength);
        rest.remove(at, kJobDetailLength);
        const qint64 left = rest.size() / kJobDetailLength;
        if (left <= 1) {
            f.removeFile(); // under its lock; a failure here is of no consequence
            return;
        }
        rest.replace(0, kJobDetailLength, lastRecordHeader(left, kJobDetailLength));
        f.replaceAll(rest + "\r\n");
        return;
    }
}

void moveJobDetailToHistory(const QString &folder, const QString &job)
{
    const QString datName = jobDetailName(job, QStringLiteral(".dat"));
    const QString hisName = jobDetailName(job, QStringLiteral(".his"));
    if (!dosFileExists(folder, datName))
        return; // moved already, or the job has no lines: a history stays as it is
    DosFile dat(dosPath(folder, datName));
    // Held until the file has gone, so that no line is added meanwhile.
    DosFile::Lock datLock = dat.lockWhole();
    if (!dosFileExists(folder, hisName)) {
        if (!renameDosFile(dat.path(), dosFolder(folder) + hisName))
            throw DosError::fromErrno(errno, datName);
        return;
    }
    const HeaderCodec codec = lastRecordCodec(kJobDetailLength);
    const QList<QByteArray> lines = countedRecords(dat, dat.readAll(), kJobDetailLength, codec);
    {
        DosFile his(dosPath(folder, hisName));
        DosFile::Lock hisLock = his.lockWhole();
        const QList<QByteArray> held = countedRecords(his, his.readAll(), kJobDetailLength, codec);
        if (held.size() < lines.size() || held.mid(held.size() - lines.size()) != lines)
            appendCounted(his, kJobDetailLength, lines, codec, true);
    }
    if (!removeDosFile(dat.path()))
        throw DosError::fromErrno(errno, datName);
}

} // namespace dk::dos
