#include "JobRegister.h"
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "HeaderFile.h"
#include "JobDetailFile.h"
#include "RecordBuilder.h"
#include "dos/files/DosFiles.h"

#include "database/RecordKeys.h"

#include <QDir>

#include <cerrno>

namespace dk::dos {

namespace {
QByteArray jobKey(const QString &job)
{
    return fixedText(jobNumberField(job), jobLog::Job.length);
}

// Whether a record of the register is the job's (key: jobKey).
bool isJobRecord(const QByteArray &record, const QByteArray &key)
{
    return fieldBytes(record, jobLog::Job) == key;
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

// A code that names a record by its key (the product's, the stock item's)
// as the register keeps it: the key in its one form ("5" an older save
// stored is 05), or a code that is no key as it stands, never read as the
// number it may stand for.
QString codeField(const QString &code, const RecordKey &key)
{
    return keyOf(code, key.width).value_or(code);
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
        holds = isJobRecord(all.mid((r - 1) * kJobLogLength, kJobLogLength), key);
    if (!holds) {
        const auto last = lastRecordCodec(kJobLogLength).read(all.left(kJobLogLength));
        if (last && *last >= 1 && *last < count)
            f.replaceAll(all.left(*last * kJobLogLength));
        return;
    }
    QByteArray rest;
    for (const QByteArray &record : countedRecords(f, all, kJobLogLength, lastRecordCodec(kJobLogLength)))
        if (!isJobRecord(record, key))
            rest += record;
    if (rest.isEmpty()) {
        // Removed under its lock: a station waiting for it opens the
        // register again by its name, never the file that went.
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
    using namespace jobLog;
    return RecordBuilder(kJobLogLength, file)
        .put(Job, jobNumberField(text(r, "JOB")))
        .put(StartDate, date(r, "STARTDATE"))
        .put(ProofDate, date(r, "PROOFDATE"))
        .put(DueDate, date(r, "DUEDATE"))
        .put(AcctNo, text(r, "ACCTNO"))
        .put(AcctName, text(r, "ACCTNAME"))
        .put(Phone, text(r, "PHONE"))
        .put(ProdCode, codeField(text(r, "PRODCODE"), recordKey::Product))
        .put(QuoteNo, text(r, "QUOTENO"))
        .put(EstCost, number(r, "ESTCOST"))
        .put(StockNo, codeField(text(r, "STOCKNO"), recordKey::Stock))
        .put(Desc, text(r, "DESC"))
        .put(Desc2, text(r, "DESC2"))
        .put(Qty, number(r, "QTY"))
        .put(Status, r.isNull(QStringLiteral("STATUS")) ? QStringLiteral("0") : number(r, "STATUS"))
        .put(PressDate, date(r, "PRESSDATE"))
        .put(BindDate, date(r, "BINDDATE"))
        .put(DueHour, dueHour)
        .put(EstHrs, text(r, "ESTHRS"))
        .put(CsrCode, text(r, "CSRCODE"))
        .record();
}

JobLogRecord decodeJobLogRecord(const QByteArray &r, const QString &fileName)
{
    using namespace jobLog;
    if (r.size() < CsrCode.end())
        throw DosError::damaged(fileName, QStringLiteral("a job record is only %1 bytes long").arg(r.size()));
    JobLogRecord j;
    j.job = fieldText(r, Job);
    j.startDate = fieldText(r, StartDate);
    j.proofDate = fieldText(r, ProofDate);
    j.dueDate = fieldText(r, DueDate);
    j.acctNo = fieldText(r, AcctNo);
    j.acctName = fieldText(r, AcctName);
    j.phone = fieldText(r, Phone);
    j.prodCode = fieldText(r, ProdCode);
    j.quoteNo = fieldText(r, QuoteNo);
    j.estCost = fieldText(r, EstCost);
    j.stockNo = fieldText(r, StockNo);
    j.desc = fieldText(r, Desc);
    j.desc2 = fieldText(r, Desc2);
    j.qty = fieldText(r, Qty);
    j.status = fieldText(r, Status);
    j.pressDate = fieldText(r, PressDate);
    j.bindDate = fieldText(r, BindDate);
    j.dueHour = fieldText(r, DueHour);
    j.estHrs = fieldText(r, EstHrs);
    j.csrCode = fieldText(r, CsrCode);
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
            if (isJobRecord(records[i], fieldBytes(record, jobLog::Job))) {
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
            // Removed under its lock, once no station is writing to it.
            DosFile::Lock lock = f.lockWhole();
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
        if (!isJobRecord(all.mid(at, kJobLogLength), key))
            continue;
        DosFile::Lock lock = f.lock(at, kJobLogLength);
        QByteArray rec = f.read(at, kJobLogLength);
        if (!isJobRecord(rec, key))
            continue; // rewritten by another station meanwhile
        if (previous)
            *previous = rec[jobLog::Status.offset];
        rec[jobLog::Status.offset] = status;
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
