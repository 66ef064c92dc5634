#include "JobRegister.h"
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "HeaderFile.h"
#include "JobDetailFile.h"
#include "RecordBuilder.h"
#include "dos/files/DosFiles.h"

#include <QDir>

#include <cerrno>

namespace dk::dos {

namespace {
QByteArray jobKey(const QString &job)
{
    return fixedText(jobNumberField(job), 8);
}

QString text(const dk::db::Row &r, const char *column)
{
    return r.text(QString::fromLatin1(column));
}

QString number(const dk::db::Row &r, const char *column)
{
    const QString c = QString::fromLatin1(column);
    return r.isNull(c) ? QString() : numberText(r.number(c));
}

QString date(const dk::db::Row &r, const char *column)
{
    return dateText(r.date(QString::fromLatin1(column)));
}

// Removes the job's records from the register (a job standing twice goes
// whole, so that no refresh brings it back); a register left with its
// header alone is deleted. The register is the records its header counts:
// whole records past them are what a rewrite cut short left behind (old
// copies a refresh would read), and go too. Nothing else changes when the
// job is not there.
void deleteFromRegister(const QString &folder, const QString &job)
{
    const QString name = QStringLiteral("job.log");
    if (!dosFileExists(folder, name))
        return;
    DosFile f(dosPath(folder, name));
    f.setLayout(kJobLogLength, lastRecordCodec(kJobLogLength));
    DosFile::Lock lock = f.lockWhole();
    const QByteArray all = f.readAll();
    const qint64 count = all.size() / kJobLogLength;
    const QByteArray key = jobKey(job);
    bool holds = false;
    for (qint64 r = 2; r <= count && !holds; ++r)
        holds = all.mid((r - 1) * kJobLogLength, 8) == key;
    if (!holds) {
        const auto last = lastRecordCodec(kJobLogLength).read(all.left(kJobLogLength));
        if (last && *last >= 1 && *last < count)
            f.replaceAll(all.left(*last * kJobLogLength));
        return;
    }
    QByteArray rest;
    for (const QByteArray &record : countedRecords(f, all, kJobLogLength, lastRecordCodec(kJobLogLength)))
        if (record.left(8) != key)
            rest += record;
    if (rest.isEmpty()) {
        lock.release();
        if (!f.removeFile())
            throw DosError::fromErrno(errno, name);
        return;
    }
    f.replaceAll(lastRecordHeader(rest.size() / kJobLogLength + 1, kJobLogLength) + rest);
}
} // namespace

QByteArray jobLogRecordOf(const dk::db::Row &r, const QString &file)
{
    const QDateTime due = r.dateTime(QStringLiteral("DUETIME"));
    const QString dueHour = due.isValid() ? due.time().toString(QStringLiteral("HH")) : QStringLiteral("00");
    return RecordBuilder(kJobLogLength, file)
        .text(0, 8, jobNumberField(text(r, "JOB")), QStringLiteral("job number"))
        .text(8, 8, date(r, "STARTDATE"), QStringLiteral("start date"))
        .text(16, 8, date(r, "PROOFDATE"), QStringLiteral("proof date"))
        .text(24, 8, date(r, "DUEDATE"), QStringLiteral("due date"))
        .text(32, 10, text(r, "ACCTNO"), QStringLiteral("account number"))
        .text(42, 25, text(r, "ACCTNAME"), QStringLiteral("client name"))
        .text(67, 14, text(r, "PHONE"), QStringLiteral("telephone number"))
        .text(81, 2, zeroPadded(text(r, "PRODCODE"), 2), QStringLiteral("product code"))
        .text(83, 8, text(r, "QUOTENO"), QStringLiteral("quote number"))
        .number(91, 8, number(r, "ESTCOST"), QStringLiteral("estimated cost"))
        .text(99, 25, zeroPadded(text(r, "STOCKNO"), 4), QStringLiteral("stock id"))
        .text(124, 47, text(r, "DESC"), QStringLiteral("description"))
        .text(171, 29, text(r, "DESC2"), QStringLiteral("second description"))
        .number(200, 10, number(r, "QTY"), QStringLiteral("quantity"))
        .text(210, 1, r.isNull(QStringLiteral("STATUS")) ? QStringLiteral("0") : number(r, "STATUS"), QStringLiteral("status"))
        .text(211, 8, date(r, "PRESSDATE"), QStringLiteral("press date"))
        .text(219, 8, date(r, "BINDDATE"), QStringLiteral("bindery date"))
        .text(227, 2, dueHour, QStringLiteral("due hour"))
        .text(229, 8, text(r, "ESTHRS"), QStringLiteral("estimated hours"))
        .text(237, 2, text(r, "CSRCODE"), QStringLiteral("customer-service code"))
        .record();
}

JobLogRecord decodeJobLogRecord(const QByteArray &r, const QString &fileName)
{
    if (r.size() < 239)
        throw DosError::damaged(fileName, QStringLiteral("a job record is only %1 bytes long").arg(r.size()));
    JobLogRecord j;
    j.job = fieldText(r, 0, 8);
    j.startDate = fieldText(r, 8, 8);
    j.proofDate = fieldText(r, 16, 8);
    j.dueDate = fieldText(r, 24, 8);
    j.acctNo = fieldText(r, 32, 10);
    j.acctName = fieldText(r, 42, 25);
    j.phone = fieldText(r, 67, 14);
    j.prodCode = fieldText(r, 81, 2);
    j.quoteNo = fieldText(r, 83, 8);
    j.estCost = fieldText(r, 91, 8);
    j.stockNo = fieldText(r, 99, 25);
    j.desc = fieldText(r, 124, 47);
    j.desc2 = fieldText(r, 171, 29);
    j.qty = fieldText(r, 200, 10);
    j.status = fieldText(r, 210, 1);
    j.pressDate = fieldText(r, 211, 8);
    j.bindDate = fieldText(r, 219, 8);
    j.dueHour = fieldText(r, 227, 2);
    j.estHrs = fieldText(r, 229, 8);
    j.csrCode = fieldText(r, 237, 2);
    return j;
}

namespace {
// The job's record from its JOBLOG row, written over the job's record in
// the register file name, or added after its last record when the file
// does not hold the job (a missing file is made). A value that does not fit
// is refused before the file is opened.
dk::Outcome putJobRecord(const Context &context, const QString &name, const dk::db::Row &job)
{
    return writeBack(context, [&] {
        if (job.size() == 0)
            throw DosError(err::NoCurrentRecord, QStringLiteral("No current record."));
        const QByteArray record = jobLogRecordOf(job, name);
        DosFile f(dosPath(context.folder, name));
        // Record 1 is held from the search to the write. Only the records
        // the header counts are searched: a record past them (an append cut
        // short) is written over by the append.
        DosFile::Lock headerLock = f.lock(0, kJobLogLength);
        const QList<QByteArray> records = countedRecords(f, f.readAll(), kJobLogLength, lastRecordCodec(kJobLogLength));
        for (qint64 i = 0; i < records.size(); ++i) {
            if (records[i].left(8) == record.left(8)) {
                const qint64 at = (i + 1) * kJobLogLength;
                DosFile::Lock recordLock = f.lock(at, kJobLogLength);
                f.write(at, record);
                return;
            }
        }
        appendCounted(f, kJobLogLength, {record}, lastRecordCodec(kJobLogLength), false);
    });
}
} // namespace

dk::Outcome writeDOSJobHis(const Context &context, const dk::db::Row &job)
{
    return putJobRecord(context, QStringLiteral("Job.his"), job);
}

dk::Outcome writeDOSJobLog(const Context &context, const dk::db::Row &job)
{
    return putJobRecord(context, QStringLiteral("Job.log"), job);
}

dk::Outcome deleteDOSJobLog(const Context &context, const QString &job)
{
    return writeBack(context, [&] { deleteFromRegister(context.folder, job); });
}

dk::Outcome deleteDOSJob(const Context &context, const QString &job)
{
    return writeBack(context, [&] {
        const QString detail = jobDetailName(job);
        deleteFromRegister(context.folder, job);
        if (dosFileExists(context.folder, detail)) {
            DosFile f(dosPath(context.folder, detail));
            f.setLayout(kJobDetailLength, lastRecordCodec(kJobDetailLength));
            f.removeFile(); // a failure here is ignored
        }
    });
}

dk::Outcome archiveDOSJobDetail(const Context &context, const QString &job)
{
    return writeBack(context, [&] { moveJobDetailToHistory(context.folder, job); });
}

namespace {
// Sets the status byte of the job's first record in "Job.log" under that
// record's lock; the byte it held goes to *previous. A register without
// the job gives the words that say so ("" when the job was marked).
QString setJobLogStatus(const QString &folder, const QString &job, char status, char *previous)
{
    const QString path = dosPath(folder, QStringLiteral("Job.log"));
    const QString shown = QDir::toNativeSeparators(path);
    if (!dosFileExists(folder, QStringLiteral("Job.log")))
        return shown + QStringLiteral(" is empty");
    DosFile f(path);
    const QByteArray all = f.readAll();
    if (all.isEmpty())
        return shown + QStringLiteral(" is empty");
    const QByteArray key = jobKey(job);
    const qint64 count = all.size() / kJobLogLength;
    for (qint64 r = 2; r <= count; ++r) {
        const qint64 at = (r - 1) * kJobLogLength;
        if (all.mid(at, 8) != key)
            continue;
        DosFile::Lock lock = f.lock(at, kJobLogLength);
        QByteArray rec = f.read(at, kJobLogLength);
        if (rec.left(8) != key)
            continue; // rewritten by another station meanwhile
        if (previous)
            *previous = rec[210];
        rec[210] = status;
        f.write(at, rec);
        return {};
    }
    return QStringLiteral("Job %1 in %2 not found").arg(job, shown);
}

// The register lacking the job is a failure of the DOS files (they are out
// of step with the database), said in the register's own words.
dk::Outcome markJobLog(const Context &context, const QString &job, char status, char *previous)
{
    QString missing;
    const dk::Outcome o = writeBack(context, [&] { missing = setJobLogStatus(context.folder, job, status, previous); });
    return o.ok() && !missing.isEmpty() ? dk::Outcome::failed(missing) : o;
}
} // namespace

dk::Outcome flagDosJobLog(const Context &context, const QString &job, char *previousStatus)
{
    return markJobLog(context, job, '1', previousStatus);
}

dk::Outcome restoreDosJobLogStatus(const Context &context, const QString &job, char status)
{
    return markJobLog(context, job, status, nullptr);
}

} // namespace dk::dos
