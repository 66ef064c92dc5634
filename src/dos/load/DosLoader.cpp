/*
 * Reads the DOS files of the folder DosDir into the database tables they fill. Each import or load
 * method finds its file, skipping any named in Held, and runs its work inside guarded, so that a
 * file or database error comes back as an Outcome naming the file. Progress goes out through the
 * optional step callbacks, and with a Memo a file whose content has not changed since it was last
 * read is not read again. loadAll clears the tables and then runs the loads in a fixed order,
 * stopping at the first that fails; importAll wraps that in one transaction. refreshItems first
 * takes back abandoned saves and then refreshes the break codes and the items named. Writes go
 * through Writes when it is set, or else through a LoadWrites of the method's own.
 */
#include "DosLoader.h"
#include "DetailSync.h"
#include "JobLogRows.h"
#include "LoadSupport.h"
#include "RecordChecks.h"
#include "RecordRows.h"
#include "Upsert.h"

#include "database/RecordKeys.h"
#include "dos/files/DosError.h"
#include "dos/files/DosFormat.h"
#include "dos/files/DosFiles.h"
#include "dos/files/DosRecords.h"
#include "dos/files/EmployeeFile.h"
#include "dos/files/JobDetailFile.h"
#include "dos/files/RecordLayouts.h"
#include "dos/files/JobRegister.h"
#include "dos/files/ProductFile.h"
#include "dos/files/StockFile.h"
#include "dos/files/UndoJournal.h"
#include "platform/MemoryRunOut.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Numbers.h"
#include "platform/db/RowInserter.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <optional>

namespace dk::dosimport {

namespace {
// Progress is reported only for record numbers that are a multiple of this, not for every record.
constexpr int kProgressEvery = 50;
// Up to this many changed job log records, each job's row is looked up by
// itself; with more, every row is read at once.
constexpr int kLookUpEachUpTo = 500;

// Runs a loader's body; an error of the database or of a file becomes the
// loader's failure, naming the file. Memory run out stops the whole load,
// told with what was being done (by default, loading the file).
Outcome guarded(const QString &file, const std::function<void()> &body, const QString &doing = {})
{
    // Built only when needed. With no doing text the message names the file, for example "loading
    // the DOS file Job.log".
    const auto runOut = [&] { return MemoryRunOut(doing.isEmpty() ? QStringLiteral("loading the DOS file %1").arg(file) : doing); };
    // The catch order matters: a refusal of a record becomes a refused outcome, and a database or
    // file Error becomes a failure carrying its number.
    try {
        body();
        return Outcome::done();
    } catch (const dos::DosRefusal &e) {
        return Outcome::refused(QStringLiteral("%1: %2").arg(file, e.message()));
    } catch (const MemoryRunOut &) {
        // A MemoryRunOut thrown by a nested guarded call, or by the body itself, passes on with
        // its own text instead of being wrapped again.
        throw; // told where it was met
    } catch (const Error &e) {
        // An Error that stands for memory run out stops the whole load rather than failing only
        // this file.
        if (isMemoryRunOut(e))
            throw runOut();
        // For example, an error described as "disk I/O error" while reading Job.log becomes "disk
        // I/O error (Job.log)".
        return Outcome::failed(e.number(), QStringLiteral("%1 (%2)").arg(e.description(), file));
    } catch (const std::bad_alloc &) {
        throw runOut();
    }
}

// The records of a file without header, once it has been found to hold
// whole records (name names it in errors).
QList<QByteArray> wholeRecords(const QString &path, int length, const QString &name)
{
    // checkWholeRecords throws when the bytes are not whole records, so recordsOf only ever splits
    // a file that divides evenly.
    const QByteArray bytes = dos::readDosFile(path);
    checkWholeRecords(bytes, length, name);
    return dos::recordsOf(bytes, length);
}

// The lines of a line file; the DOS end-of-file mark after the last is set aside.
QList<QByteArray> lineList(QByteArray content)
{
    // Only one end-of-file mark, and only at the very end, is removed. A mark anywhere else stays
    // in the text.
    if (content.endsWith('\x1a'))
        content.chop(1);
    // Trace: "A\r\nB\r\n\x1a" becomes "A\r\nB\r\n", splits into "A\r", "B\r" and "", loses the
    // CRs, and the trailing empty line is dropped, which gives "A" and "B". Empty lines in the
    // middle stay, so line numbers still match the file.
    QList<QByteArray> lines = content.split('\n');
    for (QByteArray &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A text that does not read as a number gives a null value, which is stored as NULL, not as 0.
QVariant numberOrNull(const QString &text)
{
    const auto n = text::numberOf(text);
    return n ? QVariant(*n) : QVariant();
}

// A department's operations: each slot's key, description and percent
// (the line layout dos::operations).
void loadOperations(const QByteArray &bytes, const QString &file, const QString &id, db::RowInserter &ins)
{
    using namespace dos::operations;
    // Fewer lines than the layout names means the file stops early, which is refused as a whole,
    // just as a DOS read past the end would be.
    const QList<QByteArray> lines = lineList(bytes);
    if (lines.size() < layout.length)
        throw dos::DosError(dos::err::InputPastEnd,
                            QStringLiteral("Input past end of file: %1 holds %2 lines instead of %3").arg(file).arg(lines.size()).arg(layout.length));
    // Each field group of the layout covers a run of lines, from group.offset up to group.end()
    // exclusive. Each line in the run is checked whole against its group, with 1-based line
    // numbers.
    for (const dos::Field &group : layout.fields)
        for (int n = group.offset; n < group.end(); ++n)
            RecordCheck(lines[n], {file, n + 1, true}).whole(group);
    const dos::Field &operation = dos::operationKey::Operation;
    for (int n = 0; n < slotCount; ++n) {
        // Slot n uses line Keys.offset + n for its key, and the same slot's percent and
        // description lines sit at the matching offsets.
        const QString key = text::fromCp1252(lines[Keys.offset + n]);
        // A key no longer than the department id holds no operation, so the slot is empty and is
        // skipped, whatever its text.
        if (key.size() <= id.size())
            continue;
        const QString opn = key.mid(id.size());
        // For example, with id "04" and operation numbers of three digits, the key "04012" gives
        // opn "012". A key such as "05012", or "04 12", is refused.
        if (!key.startsWith(id) || keyField(opn, operation.length).kind != KeyField::Key)
            refuseRecord({file, Keys.offset + n + 1, true},
                         QStringLiteral("the key \"%1\" is not the department id %2 and an operation number of %3 digits")
                             .arg(key, id)
                             .arg(operation.length));
        const auto pct = text::numberOf(text::fromCp1252(lines[Percents.offset + n]));
        // The percent is cut to a whole number, and a percent that does not read becomes NULL. The
        // last column joins the id and the operation, giving "04012".
        ins.add({id, opn, text::fromCp1252(lines[Descriptions.offset + n]), pct ? QVariant(int(*pct)) : QVariant(), id + opn});
    }
}

// A department's standards: one record (the layout dos::standards) per
// operation, the template's asterisks where no value was written.
void loadStandards(const QList<QByteArray> &standards, const QString &file, const QString &id, db::RowInserter &ins)
{
    using namespace dos::standards;
    // Standards records have no header, so record n is numbered n + 1 in errors.
    for (int n = 0; n < standards.size(); ++n) {
        const QByteArray &s = standards[n];
        // A blank operation or one of asterisks is an unused template slot, and it is neither
        // checked nor stored.
        if (trimBlanks(field(s, Operation)).isEmpty() || dos::filledWith(s, Operation, '*'))
            continue;
        RecordCheck check(s, {file, n + 1});
        check.field(Operation);
        // A standard still all asterisks was never written, so only a written standard is checked.
        if (!dos::filledWith(s, Standard, '*'))
            check.field(Standard);
        const QString code = keyOfRecord(recordKey::Operation, field(s, Operation), {file, n + 1});
        // A row is added only when the standard reads as a number, so an asterisk standard adds
        // nothing.
        if (const auto standard = text::numberOf(trimBlanks(field(s, Standard))))
            ins.add({id, code, *standard});
    }
}

void clearTable(db::Database &db, const QString &table)
{
    // A table that does not exist is skipped, so a database that lacks some of the tables can
    // still be cleared.
    if (db.hasTable(table))
        db.exec(QStringLiteral("DELETE FROM %1").arg(table));
}
} // namespace

void DosLoader::init(int min, int max, const QString &message)
{
    // The progress calls do nothing unless ShowProgress is set and the callback is given. This
    // lets loads run without a display.
    if (ShowProgress && onStepStart)
        onStepStart(min, max, message);
}

void DosLoader::progress(int value)
{
    if (ShowProgress && onStepProgress)
        onStepProgress(value);
}

void DosLoader::reset()
{
    if (ShowProgress && onStepEnd)
        onStepEnd();
}

bool DosLoader::memoHolds(const QString &file, const FileContent &now, bool update, bool add) const
{
    // The memo only skips a file when both update and add are set. A load that only updates or
    // only adds always reads the file.
    return Memo && update && add && Memo->unchanged(file, now);
}

void DosLoader::noteRead(const QString &file, const FileContent &now, bool update, bool add)
{
    // Same condition as memoHolds, so a file is only noted by loads whose next run may skip it.
    if (Memo && update && add)
        Memo->noteRead(file, now);
}

void DosLoader::withWrites(db::Database &db, const std::function<void(LoadWrites &)> &body)
{
    // A shared LoadWrites lets the caller gather the writes of several loads. Otherwise one lives
    // only for this call.
    if (Writes) {
        body(*Writes);
        return;
    }
    LoadWrites own(db);
    body(own);
}

QString DosLoader::find(const QString &folder, const QString &name) const
{
    const QString file = findDosFile(folder, name);
    // An empty result tells the callers that there is nothing to load. A held file is treated as
    // missing, whatever the case of its name.
    return Held.contains(QFileInfo(file).fileName(), Qt::CaseInsensitive) ? QString() : file;
}

QString DosLoader::find(const QString &path) const
{
    const QString file = findDosFile(path);
    return Held.contains(QFileInfo(file).fileName(), Qt::CaseInsensitive) ? QString() : file;
}

QString DosLoader::jobList(const QStringList &jobs)
{
    // For example, the jobs 123 and 45 give "\"123\",\"45\"". parseJobList reads this back.
    QStringList quoted;
    for (const QString &j : jobs)
        quoted << QLatin1Char('"') + j + QLatin1Char('"');
    return quoted.join(QLatin1Char(','));
}

QStringList DosLoader::parseJobList(const QString &jobs)
{
    QStringList out;
    // Trace: ` "123", 45 ,,` splits into ` "123"` and ` 45 `, because empty parts are dropped.
    // Trimming and removing one quote at each end then gives "123" and "45". A job number that
    // contains a comma would be split in two.
    for (QString j : jobs.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        j = j.trimmed();
        if (j.startsWith(QLatin1Char('"')))
            j.remove(0, 1);
        if (j.endsWith(QLatin1Char('"')))
            j.chop(1);
        if (!j.trimmed().isEmpty())
            out << j.trimmed();
    }
    return out;
}

Outcome DosLoader::importBreakCodes(const QString &path, db::Database &db, bool update, bool add)
{
    const QString file = find(path);
    if (file.isEmpty())
        return Outcome::done();
    // Errors name the file as "concur.brk", whatever case the file found has on disk.
    return guarded(QStringLiteral("concur.brk"), [&] {
        const QByteArray bytes = dos::readDosFile(file);
        const FileContent now = FileContent::of(bytes);
        if (memoHolds(file, now, update, add))
            return;
        init(0, 1, QStringLiteral("Loading break codes..."));
        QStringList codes;
        const QList<QByteArray> lines = lineList(bytes);
        // Line i is line i + 1 in errors, and breakCodeOf refuses any line that is not a break
        // code.
        for (int i = 0; i < lines.size(); ++i)
            codes << breakCodeOf(lines[i], {QStringLiteral("concur.brk"), i + 1, true});
        QStringList stored;
        for (const db::Row &r : db.query(QStringLiteral("SELECT OPCODE FROM CONCUR ORDER BY RECNUM")))
            stored << r.text(QStringLiteral("OPCODE"));
        // The table is rewritten only when its codes, read in RECNUM order, differ from the
        // file's. This happens when updating, or when only adding and the table is still empty.
        // RECNUM keeps each code's line number.
        if (codes != stored && (update || (add && stored.isEmpty()))) {
            withWrites(db, [&](LoadWrites &w) {
                w.exec(QStringLiteral("DELETE FROM CONCUR"), {});
                const int insert = w.statement(db::insertSql(QStringLiteral("CONCUR"), {"OPCODE", "RECNUM"}));
                for (int i = 0; i < codes.size(); ++i)
                    w.exec(insert, {codes[i], i + 1});
            });
        }
        progress(1);
        reset();
        // The file is noted even when no write was needed, so an unchanged file is skipped next
        // time.
        noteRead(file, now, update, add);
    });
}

Outcome DosLoader::importEmployees(const QString &path, db::Database &db, bool update, bool add)
{
    const QString file = find(path);
    if (file.isEmpty())
        return Outcome::done();
    return guarded(QStringLiteral("Employee.dat"), [&] {
        const QByteArray bytes = dos::readDosFile(file);
        // The header must name a count of whole employee records, or this throws before anything
        // is written.
        checkedHeader(bytes, dos::kEmployeeLength, {dos::employeeHeaderCount, {}}, QStringLiteral("Employee.dat"));
        const QList<QByteArray> records = dos::recordsOf(bytes, dos::kEmployeeLength);
        // An empty file returns before the progress step starts, so init and reset are not called.
        if (records.isEmpty())
            return;
        const QList<dos::EmployeeRecord> employees = dos::employeesOf(records);
        init(0, int(employees.size()) + 1, QStringLiteral("Loading employees..."));
        Upsert rows(db, QStringLiteral("EMPLOYEES"), QStringLiteral("EMPLID"),
                    {"EMPLID", "NAME", "ADDRESS", "CITY", "STATE", "ZIP", "PHONE", "SSN", "HRSPERDAY"}, update, add);
        // employees[i] pairs with records[i + 1], the record after the header, which is record
        // number i + 2.
        for (int i = 0; i < employees.size(); ++i) {
            const dos::EmployeeRecord &e = employees[i];
            const int r = i + 2; // the record's number: the header is record 1
            // A record with a blank id is a gap and is neither checked nor stored.
            if (isBlank(dos::fieldBytes(records[r - 1], dos::employee::Id)))
                continue;
            checkEmployeeRecord(records[r - 1], {QStringLiteral("Employee.dat"), r});
            // The id in its one form: " 5" is refused, never taken for 05.
            const QString id = keyOfRecord(recordKey::Employee, e.id, {QStringLiteral("Employee.dat"), r});
            rows.put({id, trimBlanks(e.name), trimBlanks(e.address), trimBlanks(e.city), trimBlanks(e.state),
                      trimBlanks(e.zip), trimBlanks(e.phone), trimBlanks(e.ssn), numberOrNull(e.hrsDay)});
            if (r % kProgressEvery == 0)
                progress(r);
        }
        reset();
    });
}

Outcome DosLoader::importJobLog(const QString &path, db::Database &db, bool update, bool add)
{
    const QString file = find(path);
    if (file.isEmpty())
        return Outcome::done();
    return guarded(QStringLiteral("Job.log"), [&] {
        const QByteArray bytes = dos::readDosFile(file);
        // The content is taken record by record, so that a later run can tell which records
        // changed.
        const FileContent now = FileContent::ofRecords(bytes, dos::kJobLogLength);
        if (memoHolds(file, now, update, add))
            return;
        const qint64 last = checkJobLogFile(bytes, QStringLiteral("Job.log"));
        // The records to look at: every job the header counts, or those
        // whose bytes changed since the job log was last loaded (the first
        // is the header).
        const auto before = Memo && update && add ? Memo->loaded(file) : std::nullopt;
        QList<int> looked;
        // Index 0 is the header. For example, when checkJobLogFile returns 4, indices 1 to 3 are
        // looked at (records 2 to 4) even if the file holds more. A record is taken when it lies
        // beyond the earlier content or its bytes differ.
        for (int r = 1; r < qMin<qint64>(now.records.size(), last); ++r)
            if (!before || r >= before->records.size() || before->records[r] != now.records[r])
                looked << r;
        init(0, int(now.records.size()), QStringLiteral("Loading job log..."));
        withWrites(db, [&](LoadWrites &w) {
            // With more than kLookUpEachUpTo records to look at, JobLogRows is told to read every
            // row at once rather than look each one up.
            JobLogRows rows(db, w, update, add, looked.size() > kLookUpEachUpTo);
            for (int r : looked) {
                // Record index r starts at r times the record length and is record number r + 1 in
                // errors.
                rows.put(bytes.mid(qsizetype(r) * dos::kJobLogLength, dos::kJobLogLength), {QStringLiteral("Job.log"), r + 1});
                if (r % kProgressEvery == 0)
                    progress(r);
            }
        });
        reset();
        noteRead(file, now, update, add);
    });
}

Outcome DosLoader::importCustomers(const QString &path, db::Database &db, bool update, bool add)
{
    // The customer file is never read. The outcome is always refused, naming the file after the
    // last slash of the path.
    Q_UNUSED(db);
    Q_UNUSED(update);
    Q_UNUSED(add);
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    return Outcome::refused(QStringLiteral("The DOS customer file %1 cannot be read: its record layout is not known, so the "
                                           "customers were not refreshed.")
                                .arg(path.mid(slash + 1)));
}

Outcome DosLoader::importStock(const QString &path, db::Database &db, bool update, bool add)
{
    const QString file = find(path);
    if (file.isEmpty())
        return Outcome::done();
    return guarded(QStringLiteral("stock.dat"), [&] {
        const QList<QByteArray> records = wholeRecords(file, dos::kStockLength, QStringLiteral("stock.dat"));
        init(0, int(records.size()), QStringLiteral("Loading stock..."));
        Upsert rows(db, QStringLiteral("STOCK"), QStringLiteral("STOCKID"), stockColumns(), update, add);
        for (int r = 0; r < records.size(); ++r) {
            const auto v = stockValues(records[r], {QStringLiteral("stock.dat"), r + 1});
            if (!v)
                break; // a stop record ends the stock items
            rows.put(*v);
            if (r % kProgressEvery == 0)
                progress(r);
        }
        reset();
    });
}

Outcome DosLoader::importOther(db::Database &db, bool update, bool add)
{
    Q_UNUSED(db);
    Q_UNUSED(update);
    Q_UNUSED(add);
    // Nothing is loaded here, and the outcome is always done.
    return Outcome::done();
}

Outcome DosLoader::importDay(db::Database &db, bool update, const QDate &day)
{
    Q_UNUSED(update);
    // An invalid day names no file, so nothing is loaded.
    if (!day.isValid())
        return Outcome::done();
    const QString name = QStringLiteral("moda") + dos::dayFileSuffix(day);
    const QString file = find(DosDir, name);
    if (file.isEmpty())
        return Outcome::done();
    return guarded(
        name,
        [&] {
            const QByteArray bytes = dos::readDosFile(file);
            const FileContent now = FileContent::of(bytes);
            // The day file is always synced and checked against the memo as if update and add were
            // set, whatever update says. syncDayLines only adds rows the table lacks.
            if (memoHolds(file, now, true, true))
                return;
            init(0, 1, QStringLiteral("Loading today's transactions..."));
            withWrites(db, [&](LoadWrites &w) { syncDayLines(db, w, QFileInfo(file).fileName(), bytes, day); });
            reset();
            noteRead(file, now, true, true);
        },
        QStringLiteral("loading today's DOS day file %1").arg(file));
}

Outcome DosLoader::importJobDetail(db::Database &db, bool update, const QString &jobs, bool archived)
{
    const QStringList list = parseJobList(jobs);
    // The progress maximum is the number of jobs listed, and every job counts one step even when
    // its file is held or missing.
    init(0, int(list.size()), QStringLiteral("Loading job details..."));
    // The folder is listed once for all the jobs, not once per job.
    const FolderIndex folder(DosDir);
    int n = 0;
    for (const QString &job : list) {
        QString name;
        // Making the file name can throw, so it runs inside guarded too. A job whose name cannot
        // be made ends the whole call with that outcome.
        const Outcome named = guarded(job, [&] { name = dos::jobDetailName(job, archived ? QStringLiteral(".his") : QStringLiteral(".dat")); });
        if (!named.ok())
            return named;
        const QString file = Held.contains(name, Qt::CaseInsensitive) ? QString() : folder.find(name);
        if (!file.isEmpty()) {
            const Outcome o = guarded(
                name,
                [&] {
                    const QByteArray bytes = dos::readDosFile(file);
                    const QString number = dos::jobNumberField(job);
                    FileContent now = FileContent::of(bytes);
                    // The content compared includes how many of the job's JOB rows are held. A
                    // change to JOB's held rows since the last read makes the file read again even
                    // if its bytes are the same.
                    now.held = heldLines(db, number);
                    if (memoHolds(file, now, update, true))
                        return;
                    withWrites(db, [&](LoadWrites &w) {
                        // After the sync, the held count becomes the number of lines the file
                        // holds, which is what the next run compares against heldLines. Update is
                        // passed as removeSurplus.
                        now.held = syncDetailRecords(db, w, QFileInfo(file).fileName(), bytes, number, update);
                    });
                    noteRead(file, now, update, true);
                },
                QStringLiteral("loading the DOS job detail file %1").arg(file));
            if (!o.ok())
                return o;
        }
        progress(++n);
    }
    reset();
    return Outcome::done();
}

Outcome DosLoader::loadDepartments(db::Database &db)
{
    const QString deptFile = find(DosDir, QStringLiteral("Dept.dat"));
    if (deptFile.isEmpty())
        return Outcome::done();
    // guarded gets file by reference, so its messages name whichever file is being read at the
    // time of the error. That is why the name is set before each operations or standards file is
    // read and set back afterwards.
    QString file = QStringLiteral("Dept.dat"); // the file being read, for the message
    return guarded(file, [&] {
        const QList<QByteArray> depts = wholeRecords(deptFile, dos::kDeptLength, file);
        const QString hrsFile = find(DosDir, QStringLiteral("DeptHrs.dat"));
        // DeptHrs.dat is optional. Without it every department's hours per day are NULL.
        const QList<QByteArray> hours =
            hrsFile.isEmpty() ? QList<QByteArray>() : wholeRecords(hrsFile, dos::kDeptHoursLength, QStringLiteral("DeptHrs.dat"));
        init(0, int(depts.size()), QStringLiteral("Loading departments..."));
        db::RowInserter insDept(db, QStringLiteral("DEPTS"), {"DEPTID", "DEPT", "CostPerHour", "PercentMarkup", "HrsDay"});
        db::RowInserter insOpn(db, QStringLiteral("OPN"), {"DEPTID", "OPN", "DESC", "PERCENT", "OpCode"});
        db::RowInserter insStd(db, QStringLiteral("DEPTSTD"), {"DEPTID", "OPN", "STD"});
        for (int r = 0; r < depts.size(); ++r) {
            const QByteArray &rec = depts[r];
            const QString idField = field(rec, dos::dept::Id);
            if (trimBlanks(idField).isEmpty())
                continue;
            // A record with a blank id is skipped before it is checked. Any other record is
            // checked field by field before its values are used.
            RecordCheck(rec, {QStringLiteral("Dept.dat"), r + 1}).fields(dos::dept::layout);
            // A number in its one form (" 4" is refused, never taken for
            // 04); an id of letters as it stands.
            const QString key = keyOfRecord(recordKey::Department, idField, {QStringLiteral("Dept.dat"), r + 1});
            // keyOfRecord gives the number in its one form, or an empty key for an id of letters,
            // which is then stored trimmed.
            const QString id = key.isEmpty() ? trimBlanks(idField) : key;
            // Hours are paired with departments by record position, so record r of DeptHrs.dat
            // belongs to record r of Dept.dat.
            if (r < hours.size())
                RecordCheck(hours[r], {QStringLiteral("DeptHrs.dat"), r + 1}).fields(dos::deptHours::layout);
            const QString name = trimBlanks(field(rec, dos::dept::Name));
            const QString hrs = r < hours.size() ? field(hours[r], dos::deptHours::HoursPerDay) : QString();
            // These are plain inserts, with no update or add choice. loadAll clears DEPTS, OPN and
            // DEPTSTD before this runs.
            insDept.add({id, name, numberOrNull(field(rec, dos::dept::CostPerHour)), numberOrNull(field(rec, dos::dept::PercentMarkup)),
                         numberOrNull(hrs)});
            progress(r + 1);

            // The file base comes from the department's name and id. Either of its files may be
            // missing, in which case that part is skipped.
            const QString base = dos::operationsFileBase(name, id);
            file = base + QStringLiteral(".dat");
            const QString opsFile = find(DosDir, file);
            if (!opsFile.isEmpty())
                loadOperations(dos::readDosFile(opsFile), file, id, insOpn);
            file = base + QStringLiteral(".std");
            const QString stdFile = find(DosDir, file);
            if (!stdFile.isEmpty())
                loadStandards(wholeRecords(stdFile, dos::kStandardsLength, file), file, id, insStd);
            // File is set back so that a later error in this loop names Dept.dat again.
            file = QStringLiteral("Dept.dat");
        }
        reset();
    });
}

Outcome DosLoader::loadProducts(db::Database &db)
{
    const QString file = find(DosDir, QStringLiteral("Product.dat"));
    if (file.isEmpty())
        return Outcome::done();
    return guarded(QStringLiteral("Product.dat"), [&] {
        const QByteArray bytes = dos::readDosFile(file);
        // checkProductFile throws for a damaged file before any record is split out.
        checkProductFile(bytes, QStringLiteral("Product.dat"));
        const QList<QByteArray> records = dos::recordsOf(bytes, dos::kProductLength);
        // A product is one row: a later record of its code (one an older
        // save appended beside it) takes the place of the earlier.
        Upsert rows(db, QStringLiteral("PROD"), QStringLiteral("PRODUCTID"), {QStringLiteral("PRODUCTID"), QStringLiteral("DESC")}, true,
                    true);
        // The loop starts at 1 because record 0 is skipped, and record index r is numbered r + 1.
        // productValues gives no value for a record that holds no product, and that record is
        // skipped.
        for (int r = 1; r < records.size(); ++r)
            if (const auto v = productValues(records[r], {QStringLiteral("Product.dat"), r + 1}))
                rows.put(*v);
    });
}

Outcome DosLoader::loadSalesmen(db::Database &db)
{
    const QString file = find(DosDir, QStringLiteral("Salesman.dat"));
    if (file.isEmpty())
        return Outcome::done();
    return guarded(QStringLiteral("Salesman.dat"), [&] {
        // Salesman records have no header, so every record from the first is read.
        const QList<QByteArray> records = wholeRecords(file, dos::kSalesmanLength, QStringLiteral("Salesman.dat"));
        Upsert rows(db, QStringLiteral("SALESMEN"), QStringLiteral("SlsID"), salesmanColumns(), true, true);
        for (int r = 0; r < records.size(); ++r)
            if (const auto v = salesmanValues(records[r], {QStringLiteral("Salesman.dat"), r + 1}))
                rows.put(*v);
    });
}

Outcome DosLoader::loadAllDetails(db::Database &db)
{
    // The detail files: a job number field and ".dat".
    const int digits = dos::jobLog::Job.length;
    // Only names of exactly as many digits as the job log's job field, followed by ".dat" in any
    // case, count as detail files. Archived ".his" files are not listed.
    static const QRegularExpression detail(QStringLiteral("^[0-9]{%1}\\.dat$").arg(digits), QRegularExpression::CaseInsensitiveOption);
    QStringList jobs;
    // Files come in name order, and held ones are left out here too. The job number is the name's
    // digits.
    for (const QString &f : QDir(DosDir).entryList(QDir::Files, QDir::Name))
        if (detail.match(f).hasMatch() && !Held.contains(f, Qt::CaseInsensitive))
            jobs << f.left(digits);
    // Update is true, so rows that the files held and no longer hold are removed.
    return importJobDetail(db, true, jobList(jobs), false);
}

Outcome DosLoader::loadAllDays(db::Database &db)
{
    // The groups are the name's month, day and two-digit year, in that order; fullYear turns the
    // year into a full one.
    static const QRegularExpression day(QStringLiteral("^moda([0-9]{2})([0-9]{2})\\.([0-9]{2})$"), QRegularExpression::CaseInsensitiveOption);
    const QStringList files = QDir(DosDir).entryList(QDir::Files, QDir::Name);
    // The maximum counts every file in the folder, but only day files that are synced move the
    // progress on.
    init(0, int(files.size()), QStringLiteral("Loading transactions..."));
    int n = 0;
    for (const QString &f : files) {
        const auto m = day.match(f);
        if (!m.hasMatch() || Held.contains(f, Qt::CaseInsensitive))
            continue;
        const QDate d(dos::fullYear(m.captured(3).toInt()), m.captured(1).toInt(), m.captured(2).toInt());
        // A name with an impossible month or day is not a day file and is skipped.
        if (!d.isValid())
            continue;
        // syncDayFile makes its own LoadWrites for each file, not through Writes.
        const Outcome o = guarded(f, [&] { syncDayFile(db, DosDir + f, d); }, QStringLiteral("loading the DOS day file %1").arg(DosDir + f));
        if (!o.ok())
            return o;
        progress(++n);
    }
    reset();
    return Outcome::done();
}

Outcome DosLoader::importAll(db::Database &db)
{
    try {
        // Every load shares this one transaction, so a failure or a thrown Error leaves the tables
        // as they were before.
        db::Transaction t(db);
        const Outcome loaded = loadAll(db);
        if (loaded.ok())
            t.commit();
        else
            t.rollback();
        return loaded;
    } catch (const Error &e) {
        // An Error thrown by the transaction or by a load outside guarded becomes the failed
        // outcome, without a file name.
        return Outcome::failed(e.number(), e.description());
    }
}

DosLoader::ItemsRefreshed DosLoader::refreshItems(db::Database &db, const QStringList &items)
{
    db::Transaction t(db);
    JoinedTexts j;
    ItemsRefreshed done;
    // The DOS writes of saves cut short before their commit are taken back
    // first, so that no load reads them; what a journal that stays names is
    // not read.
    done.held = dos::takeBackAbandonedSaves(db, DosDir);
    logHeldBack(done.held, QStringLiteral("Refresh"));
    // Held is widened only for this run by the files that the remaining journals name, and it is
    // put back after the loads.
    const QStringList held = Held;
    Held += done.held.files;
    // Break codes are refreshed on every call, whatever items are named.
    j.add(importBreakCodes(path(QStringLiteral("concur.brk")), db, true, true));
    for (const QString &item : items) {
        // Item names are matched in any case, and a name that is not known is ignored.
        const QString key = item.toUpper();
        if (key == QLatin1String("CUSTOMERS"))
            j.add(importCustomers(path(QStringLiteral("halvorst.cli")), db, true, true));
        else if (key == QLatin1String("EMPLOYEES"))
            j.add(importEmployees(path(QStringLiteral("Employee.dat")), db, true, true));
        else if (key == QLatin1String("STOCK"))
            j.add(importStock(path(QStringLiteral("stock.dat")), db, true, true));
    }
    Held = held;
    // Nothing is held open while a message waits for the user.
    if (j.empty())
        t.commit();
    else
        t.rollback();
    done.errors = j.text();
    return done;
}

Outcome DosLoader::loadAll(db::Database &db)
{
    // One guarded call clears every table. A failure names "hvdata", and nothing is loaded.
    const Outcome cleared = guarded(
        QStringLiteral("hvdata"),
        [&] {
            for (const char *t : {"CONCUR", "EMPLOYEES", "DEPTS", "OPN", "DEPTSTD", "PROD", "SALESMEN", "STOCK", "JOBLOG", "JOB", "MODA"})
                clearTable(db, QString::fromLatin1(t));
        },
        QStringLiteral("clearing the tables that the DOS files fill"));
    if (!cleared.ok())
        return cleared;
    // Each file load runs with update and add set. The steps run in this order, and the first
    // outcome that is not ok is returned without running the rest.
    const std::function<Outcome()> steps[] = {
        [&] { return importBreakCodes(path(QStringLiteral("concur.brk")), db, true, true); },
        [&] { return importEmployees(path(QStringLiteral("Employee.dat")), db, true, true); },
        [&] { return loadDepartments(db); },
        [&] { return loadProducts(db); },
        [&] { return loadSalesmen(db); },
        [&] { return importStock(path(QStringLiteral("stock.dat")), db, true, true); },
        [&] { return importJobLog(path(QStringLiteral("job.log")), db, true, true); },
        [&] { return loadAllDetails(db); },
        [&] { return loadAllDays(db); },
    };
    for (const auto &step : steps) {
        const Outcome o = step();
        if (!o.ok())
            return o;
    }
    return Outcome::done();
}

} // namespace dk::dosimport
