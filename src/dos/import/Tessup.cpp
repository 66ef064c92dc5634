/*
 * Imports the DOS data files into database tables. Most import and load methods first find their
 * file and return done when it is absent; then they run their body inside guarded, which turns a
 * DosRefusal or Error into a refused or failed Outcome that names the file. Upsert prepares one
 * keyed UPDATE and one INSERT per table and reuses them for each row, following the update and add
 * flags. Progress goes through init, progress and reset, which call their hooks only when
 * ShowProgress is set and the hook exists. ImportAll clears the tables, runs the steps in a fixed
 * order and returns at the first failure.
 */
#include "Tessup.h"
#include "DetailSync.h"
#include "LoadSupport.h"
#include "RecordRows.h"

#include "dos/files/DosError.h"
#include "dos/files/DosFormat.h"
#include "dos/files/DosRecords.h"
#include "dos/files/EmployeeFile.h"
#include "dos/files/JobRegister.h"
#include "dos/files/StockFile.h"
#include "platform/text/Cp1252.h"
#include "platform/db/RowInserter.h"
#include "platform/db/SchemaSql.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>

namespace dk::dosimport {

namespace {
// Progress is reported only on record numbers that are multiples of this, which limits how often
// the hooks are called.
constexpr int kProgressEvery = 50;

// Runs a loader's body; an error of the database or of a file becomes the
// loader's failure, naming the file.
Outcome guarded(const QString &file, const std::function<void()> &body)
{
    // Only these two exception types become outcomes; anything else leaves the loader.
    try {
        body();
        return Outcome::done();
    } catch (const dos::DosRefusal &e) {
        // A refusal reads "file: message", while a failure keeps the error's number and reads
        // "description (file)".
        return Outcome::refused(QStringLiteral("%1: %2").arg(file, e.message()));
    } catch (const Error &e) {
        return Outcome::failed(e.number(), QStringLiteral("%1 (%2)").arg(e.description(), file));
    }
}

// Each column is quoted and suffixed, then joined with commas. Columns {A, B} with " = ?" give the
// SET list "A" = ?, "B" = ?, and an empty suffix gives a select list.
QString sqlList(const QStringList &columns, const QString &suffix)
{
    QStringList parts;
    for (const QString &c : columns)
        parts << db::schema_sql::quoteIdent(c) + suffix;
    return parts.join(QStringLiteral(", "));
}

// Brings rows up to date by key (update) and adds those missing (add).
class Upsert {
public:
    // The key is left out of SET and used only in WHERE. For example, columns {EMPLID, NAME, CITY}
    // with key EMPLID give SET NAME = ?, CITY = ? WHERE EMPLID = ?, and extraSet is appended after
    // those.
    Upsert(db::Database &db, const QString &table, const QString &key, const QStringList &columns, bool update, bool add,
           const QString &extraSet = QString())
        : m_update(update), m_add(add)
    {
        QStringList rest = columns;
        rest.removeAll(key);
        m_keyIndex = int(columns.indexOf(key));
        QString set = sqlList(rest, QStringLiteral(" = ?"));
        if (!extraSet.isEmpty())
            set += QStringLiteral(", ") + extraSet;
        m_updateSql = std::make_unique<db::Statement>(
            db.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, set, db::schema_sql::quoteIdent(key))));
        m_insertSql = std::make_unique<db::Statement>(db.prepare(db::insertSql(table, columns)));
    }

    // True when a row with the key was brought up to date. extra: the
    // values of extraSet's parameters, bound after the columns.
    bool tryUpdate(const QVariantList &values, const QVariantList &extra = {})
    {
        // Parameters follow the statement's order: the values other than the key, in column order,
        // then extra, then the key last. {7, "Ann", "Oslo"} binds as {"Ann", "Oslo", 7}.
        QVariantList p;
        for (int i = 0; i < values.size(); ++i)
            if (i != m_keyIndex)
                p << values[i];
        p << extra << values[m_keyIndex];
        return m_updateSql->exec(p) > 0;
    }
    void insert(const QVariantList &values) { m_insertSql->exec(values); }
    // With update set, an insert happens only when no row was updated. With update off and add on,
    // it inserts without looking for an existing row.
    void put(const QVariantList &values)
    {
        if (m_update && tryUpdate(values))
            return;
        if (m_add)
            insert(values);
    }

private:
    bool m_update;
    bool m_add;
    int m_keyIndex = 0;
    std::unique_ptr<db::Statement> m_updateSql;
    std::unique_ptr<db::Statement> m_insertSql;
};

QList<QByteArray> lineList(const QByteArray &content)
{
    // Splitting at LF and dropping a trailing CR reads both CRLF and LF files. Trailing empty
    // lines go, blank lines inside are kept: "a\r\nb\r\n\r\n" gives ["a", "b"].
    QList<QByteArray> lines = content.split('\n');
    for (QByteArray &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QVariant numberOrNull(const QString &text)
{
    // A number that cannot be read becomes null instead of zero.
    const auto n = dos::readNumber(text);
    return n ? QVariant(*n) : QVariant();
}

// A row's values as the database stores them, in one text, to tell whether
// a row would change.
QString valuesKey(const QVariantList &values)
{
    // Values go through toStorage first, so the text matches what storedKey makes from the same
    // row read back. A control character marks null so it differs from empty text, and 0x1f
    // separates the fields.
    QStringList parts;
    for (const QVariant &v : values) {
        const QVariant s = db::toStorage(v);
        parts << (s.isNull() ? QStringLiteral("\x01") : s.toString());
    }
    return parts.join(QChar(0x1f));
}

QString storedKey(const QVariantList &values)
{
    // Same form as valuesKey, but for values read from the database, which are already in stored
    // form.
    QStringList parts;
    for (const QVariant &v : values)
        parts << (v.isNull() ? QStringLiteral("\x01") : v.toString());
    return parts.join(QChar(0x1f));
}

void clearTable(db::Database &db, const QString &table)
{
    // A table that does not exist is skipped, so clearing never fails on a missing table.
    if (db.hasTable(table))
        db.exec(QStringLiteral("DELETE FROM %1").arg(table));
}
} // namespace

void Tessup::init(int min, int max, const QString &message)
{
    // Each hook call is skipped when ShowProgress is off or the hook is unset.
    if (ShowProgress && TessupInit)
        TessupInit(min, max, message);
}

void Tessup::progress(int value)
{
    if (ShowProgress && TessupProgress)
        TessupProgress(value);
}

void Tessup::reset()
{
    if (ShowProgress && TessupReset)
        TessupReset();
}

QString Tessup::jobList(const QStringList &jobs)
{
    // {"1", "2"} gives "\"1\",\"2\"", the text that parseJobList reads back.
    QStringList quoted;
    for (const QString &j : jobs)
        quoted << QLatin1Char('"') + j + QLatin1Char('"');
    return quoted.join(QLatin1Char(','));
}

QStringList Tessup::parseJobList(const QString &jobs)
{
    QStringList out;
    // Blanks are trimmed, and then one leading and one trailing quote are removed, with blank
    // entries dropped. The input ` "1", ,"2"` gives ["1", "2"]. An entry cannot itself hold a
    // comma.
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

Outcome Tessup::ImportBreakCodes(const QString &path, db::Database &db, bool update, bool add)
{
    // A missing file is not a failure: the table is left unchanged.
    const QString file = findDosFile(path);
    if (file.isEmpty())
        return Outcome::done();
    return guarded(QStringLiteral("concur.brk"), [&] {
        init(0, 1, QStringLiteral("Loading break codes..."));
        QStringList codes;
        // Each line is decoded from Cp1252 and has its blanks trimmed.
        for (const QByteArray &l : lineList(dos::readDosFile(file)))
            codes << trimBlanks(text::fromCp1252(l));
        QStringList stored;
        for (const db::Row &r : db.query(QStringLiteral("SELECT OPCODE FROM CONCUR ORDER BY RECNUM")))
            stored << r.text(QStringLiteral("OPCODE"));
        // The table is rewritten only when the codes differ from the stored ones, order included.
        // With update any difference counts; with add alone only an empty table is filled.
        if (codes != stored && (update || (add && stored.isEmpty()))) {
            db.exec(QStringLiteral("DELETE FROM CONCUR"));
            db::RowInserter ins(db, QStringLiteral("CONCUR"), {"OPCODE", "RECNUM"});
            // RECNUM counts from 1 in file order, so the ORDER BY RECNUM read above returns the
            // codes in the order they were written.
            for (int i = 0; i < codes.size(); ++i)
                ins.add({codes[i], i + 1});
        }
        progress(1);
        reset();
    });
}

Outcome Tessup::ImportEmployees(const QString &path, db::Database &db, bool update, bool add)
{
    const QString file = findDosFile(path);
    if (file.isEmpty())
        return Outcome::done();
    return guarded(QStringLiteral("Employee.dat"), [&] {
        const QList<QByteArray> records = dos::readRecordFile(file, dos::kEmployeeLength);
        // An empty file returns before init, so the progress hooks are never started for it.
        if (records.isEmpty())
            return;
        const QList<dos::EmployeeRecord> employees = dos::employeesOf(records);
        init(0, int(employees.size()) + 1, QStringLiteral("Loading employees..."));
        Upsert rows(db, QStringLiteral("EMPLOYEES"), QStringLiteral("EMPLID"),
                    {"EMPLID", "NAME", "ADDRESS", "CITY", "STATE", "ZIP", "PHONE", "SSN", "HRSPERDAY"}, update, add);
        for (int i = 0; i < employees.size(); ++i) {
            const dos::EmployeeRecord &e = employees[i];
            const int r = i + 2; // the record's number: the header is record 1
            const QString id = trimBlanks(e.id);
            // Records with a blank id are skipped.
            if (id.isEmpty())
                continue;
            rows.put({id, trimBlanks(e.name), trimBlanks(e.address), trimBlanks(e.city), trimBlanks(e.state),
                      trimBlanks(e.zip), trimBlanks(e.phone), trimBlanks(e.ssn), numberOrNull(e.hrsDay)});
            if (r % kProgressEvery == 0)
                progress(r);
        }
        reset();
    });
}

Outcome Tessup::ImportJobLog(const QString &path, db::Database &db, bool update, bool add)
{
    const QString file = findDosFile(path);
    if (file.isEmpty())
        return Outcome::done();
    return guarded(QStringLiteral("Job.log"), [&] {
        const QList<QByteArray> records = dos::readRecordFile(file, dos::kJobLogLength);
        init(0, int(records.size()), QStringLiteral("Loading job log..."));
        // DESCRIPTION follows the two description lines when they change.
        const bool description = db.hasField(QStringLiteral("JOBLOG"), QStringLiteral("DESCRIPTION"));
        // SET expressions see the old row, so the stored description is kept when the old DESC and
        // DESC2 match the incoming lines and is replaced by the joined text otherwise.
        const QString extra = description ? QStringLiteral(
                                                "DESCRIPTION = CASE WHEN COALESCE(\"DESC\", '') = ? AND COALESCE(DESC2, '') = ? "
                                                "THEN DESCRIPTION ELSE ? END")
                                          : QString();
        // rows only updates and adds only inserts. The insert needs DESCRIPTION as a column of its
        // own, while the update sets it through the extra SET.
        Upsert rows(db, QStringLiteral("JOBLOG"), QStringLiteral("JOB"), jobLogColumns(), update, false, extra);
        QStringList insertColumns = jobLogColumns();
        if (description)
            insertColumns << QStringLiteral("DESCRIPTION");
        Upsert adds(db, QStringLiteral("JOBLOG"), QStringLiteral("JOB"), insertColumns, false, add);
        // What JOBLOG holds of the DOS columns, so that only jobs that changed are written.
        QHash<QString, QString> stored;
        // Maps each job, taken as text from the first column, to its stored DOS columns. It is
        // read only when updating.
        if (update) {
            const QStringList &cols = jobLogColumns();
            db.forEach(QStringLiteral("SELECT %1 FROM JOBLOG").arg(sqlList(cols, QString())), {}, [&](const db::Row &row) {
                stored.insert(db::readText(row.value(0)), storedKey(row.values()));
                return true;
            });
        }
        // Record 0 is never read as a job.
        for (int r = 1; r < records.size(); ++r) {
            auto v = jobLogValues(records[r]);
            if (!v)
                continue;
            if (update) {
                const auto it = stored.constFind((*v)[0].toString());
                // A job whose stored columns already match is skipped, while a job not stored at
                // all goes on to the update or insert.
                if (it != stored.constEnd() && it.value() == valuesKey(*v))
                    continue; // unchanged
            }
            // Positions 11 and 12 of the values hold the two description lines.
            const QString desc = (*v)[11].toString();
            const QString desc2 = (*v)[12].toString();
            const QString joined = joinedDescription(desc, desc2);
            // The extras bind in the CASE's order: the two lines compared against the old columns,
            // then the joined text used when they differ.
            const bool updated = update && rows.tryUpdate(*v, description ? QVariantList{desc, desc2, joined} : QVariantList{});
            // Inserts when updating is off or when no row had the job.
            if (!updated && add) {
                QVariantList values = *v;
                if (description)
                    values << joined;
                adds.insert(values);
            }
            if (r % kProgressEvery == 0)
                progress(r);
        }
        reset();
    });
}

Outcome Tessup::ImportCustomers(const QString &path, db::Database &db, bool update, bool add)
{
    Q_UNUSED(db);
    Q_UNUSED(update);
    Q_UNUSED(add);
    // Only the name after the last slash is shown. With no slash, lastIndexOf gives -1, so mid(0)
    // shows the whole path.
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    return Outcome::refused(QStringLiteral("The DOS customer file %1 cannot be read: its record layout is not known, so the "
                                           "customers were not refreshed.")
                                .arg(path.mid(slash + 1)));
}

Outcome Tessup::ImportStock(const QString &path, db::Database &db, bool update, bool add)
{
    const QString file = findDosFile(path);
    if (file.isEmpty())
        return Outcome::done();
    return guarded(QStringLiteral("stock.dat"), [&] {
        const QList<QByteArray> records = dos::readRecordFile(file, dos::kStockLength);
        init(0, int(records.size()), QStringLiteral("Loading stock..."));
        Upsert rows(db, QStringLiteral("STOCK"), QStringLiteral("STOCKID"), stockColumns(), update, add);
        for (int r = 0; r < records.size(); ++r) {
            const auto v = stockValues(records[r]);
            // Unlike the job log, this starts at record 0 and stops at the first record
            // stockValues rejects.
            if (!v)
                break; // a stop record ends the stock items
            rows.put(*v);
            if (r % kProgressEvery == 0)
                progress(r);
        }
        reset();
    });
}

Outcome Tessup::ImportOther(db::Database &db, bool update, bool add)
{
    Q_UNUSED(db);
    Q_UNUSED(update);
    Q_UNUSED(add);
    // Reports done without touching the database.
    return Outcome::done();
}

Outcome Tessup::ImportDay(db::Database &db, bool update, const QDate &day)
{
    Q_UNUSED(update);
    if (!day.isValid())
        return Outcome::done();
    // The file name is "moda" plus the day's suffix, looked up in DosDir.
    const QString name = QStringLiteral("moda") + dos::dayFileSuffix(day);
    const QString file = findDosFile(DosDir, name);
    if (file.isEmpty())
        return Outcome::done();
    return guarded(name, [&] {
        init(0, 1, QStringLiteral("Loading today's transactions..."));
        syncDayFile(db, file, day);
        reset();
    });
}

Outcome Tessup::ImportJobDetail(db::Database &db, bool update, const QString &jobs, bool archived)
{
    const QStringList list = parseJobList(jobs);
    init(0, int(list.size()), QStringLiteral("Loading job details..."));
    // The folder index is built once and used for every job's lookup.
    const FolderIndex folder(DosDir);
    int n = 0;
    for (const QString &job : list) {
        QString name;
        // Forming the name is guarded too, so an error there ends the whole run with that job's
        // outcome.
        const Outcome named =
            guarded(job, [&] { name = dos::jobNumberField(job) + (archived ? QStringLiteral(".his") : QStringLiteral(".dat")); });
        if (!named.ok())
            return named;
        // A job without a file is skipped but still counted in the progress.
        const QString file = folder.find(name);
        if (!file.isEmpty()) {
            const Outcome o = guarded(name, [&] { syncDetailFile(db, file, dos::jobNumberField(job), update); });
            if (!o.ok())
                return o;
        }
        progress(++n);
    }
    reset();
    return Outcome::done();
}

Outcome Tessup::loadDepartments(db::Database &db)
{
    const QString deptFile = findDosFile(DosDir, QStringLiteral("Dept.dat"));
    if (deptFile.isEmpty())
        return Outcome::done();
    return guarded(QStringLiteral("Dept.dat"), [&] {
        const QList<QByteArray> depts = dos::readRecordFile(deptFile, 35);
        const QString hrsFile = findDosFile(DosDir, QStringLiteral("DeptHrs.dat"));
        const QList<QByteArray> hours = hrsFile.isEmpty() ? QList<QByteArray>() : dos::readRecordFile(hrsFile, 6);
        init(0, int(depts.size()), QStringLiteral("Loading departments..."));
        db::RowInserter insDept(db, QStringLiteral("DEPTS"), {"DEPTID", "DEPT", "CostPerHour", "PercentMarkup", "HrsDay"});
        db::RowInserter insOpn(db, QStringLiteral("OPN"), {"DEPTID", "OPN", "DESC", "PERCENT", "OpCode"});
        db::RowInserter insStd(db, QStringLiteral("DEPTSTD"), {"DEPTID", "OPN", "STD"});
        for (int r = 0; r < depts.size(); ++r) {
            const QByteArray &rec = depts[r];
            const QString id = trimBlanks(field(rec, 0, 2));
            if (id.isEmpty())
                continue;
            const QString name = trimBlanks(field(rec, 2, 24));
            // Hours record r goes with department record r; a department with no hours record gets
            // null.
            const QString hrs = r < hours.size() ? field(hours[r], 0, 6) : QString();
            insDept.add({id, name, numberOrNull(field(rec, 26, 6)), numberOrNull(field(rec, 32, 3)), numberOrNull(hrs)});
            progress(r + 1);

            // The department's operations: 14 keys, 14 descriptions, 14 percents.
            const QString base = name.left(3) + id;
            const QString opsFile = findDosFile(DosDir, base + QStringLiteral(".dat"));
            if (!opsFile.isEmpty()) {
                const QList<QByteArray> lines = lineList(dos::readDosFile(opsFile));
                // A short operations file raises DosError, which guarded turns into the failure
                // for Dept.dat.
                if (lines.size() < 42)
                    throw dos::DosError(dos::err::InputPastEnd,
                                        QStringLiteral("Input past end of file: %1 holds %2 lines instead of 42").arg(base + QStringLiteral(".dat")).arg(lines.size()));
                for (int n = 0; n < 14; ++n) {
                    const QString key = text::fromCp1252(lines[n]);
                    if (key.size() <= id.size())
                        continue;
                    const QString opn = key.mid(id.size());
                    const auto pct = dos::readNumber(text::fromCp1252(lines[28 + n]));
                    insOpn.add({id, opn, text::fromCp1252(lines[14 + n]), pct ? QVariant(int(*pct)) : QVariant(), id + opn});
                }
            }
            const QString stdFile = findDosFile(DosDir, base + QStringLiteral(".std"));
            if (!stdFile.isEmpty()) {
                for (const QByteArray &s : dos::readRecordFile(stdFile, 256)) {
                    const QString code = trimBlanks(field(s, 0, 3));
                    const auto standard = dos::readNumber(field(s, 3, 10));
                    // A standard is stored only when it has both a code and a readable number.
                    if (!code.isEmpty() && standard)
                        insStd.add({id, code, *standard});
                }
            }
        }
        reset();
    });
}

Outcome Tessup::loadProducts(db::Database &db)
{
    const QString file = findDosFile(DosDir, QStringLiteral("Product.dat"));
    if (file.isEmpty())
        return Outcome::done();
    return guarded(QStringLiteral("Product.dat"), [&] {
        const QList<QByteArray> records = dos::readRecordFile(file, 43);
        db::RowInserter ins(db, QStringLiteral("PROD"), {"PRODUCTID", "DESC"});
        // The first record is skipped, as in the job log.
        for (int r = 1; r < records.size(); ++r)
            if (const auto v = productValues(records[r]))
                ins.add(*v);
    });
}

Outcome Tessup::loadSalesmen(db::Database &db)
{
    const QString file = findDosFile(DosDir, QStringLiteral("Salesman.dat"));
    if (file.isEmpty())
        return Outcome::done();
    return guarded(QStringLiteral("Salesman.dat"), [&] {
        // Salesmen are always both updated and added, so the upsert keeps existing rows and fills
        // in the missing ones.
        Upsert rows(db, QStringLiteral("SALESMEN"), QStringLiteral("SlsID"), salesmanColumns(), true, true);
        for (const QByteArray &r : dos::readRecordFile(file, dos::kSalesmanLength))
            if (const auto v = salesmanValues(r))
                rows.put(*v);
    });
}

Outcome Tessup::loadAllDetails(db::Database &db)
{
    // Eight-digit .dat names are detail files, and the job is the name without ".dat". They load
    // with update on, as current, not archived, files.
    static const QRegularExpression detail(QStringLiteral("^[0-9]{8}\\.dat$"), QRegularExpression::CaseInsensitiveOption);
    QStringList jobs;
    for (const QString &f : QDir(DosDir).entryList(QDir::Files, QDir::Name))
        if (detail.match(f).hasMatch())
            jobs << f.left(8);
    return ImportJobDetail(db, true, jobList(jobs), false);
}

Outcome Tessup::loadAllDays(db::Database &db)
{
    // Names take the form modaMMDD.YY: yy below 50 means the 2000s, otherwise the 1900s.
    // "moda0315.07" gives 15 March 2007 and "moda1231.98" gives 31 December 1998.
    static const QRegularExpression day(QStringLiteral("^moda([0-9]{2})([0-9]{2})\\.([0-9]{2})$"), QRegularExpression::CaseInsensitiveOption);
    const QStringList files = QDir(DosDir).entryList(QDir::Files, QDir::Name);
    // The range counts every file, but progress counts only the day files loaded, so the bar can
    // stop short of its maximum.
    init(0, int(files.size()), QStringLiteral("Loading transactions..."));
    int n = 0;
    for (const QString &f : files) {
        const auto m = day.match(f);
        if (!m.hasMatch())
            continue;
        const int yy = m.captured(3).toInt();
        const QDate d(yy < 50 ? 2000 + yy : 1900 + yy, m.captured(1).toInt(), m.captured(2).toInt());
        // Names that match the pattern but give no real date, such as month 13, are skipped.
        if (!d.isValid())
            continue;
        const Outcome o = guarded(f, [&] { syncDayFile(db, DosDir + f, d); });
        if (!o.ok())
            return o;
        progress(++n);
    }
    reset();
    return Outcome::done();
}

Outcome Tessup::ImportAll(db::Database &db)
{
    // If clearing fails, its outcome is returned under the name "hvdata" and no step runs.
    const Outcome cleared = guarded(QStringLiteral("hvdata"), [&] {
        for (const char *t : {"CONCUR", "EMPLOYEES", "DEPTS", "OPN", "DEPTSTD", "PROD", "SALESMEN", "STOCK", "JOBLOG", "JOB", "MODA"})
            clearTable(db, QString::fromLatin1(t));
    });
    if (!cleared.ok())
        return cleared;
    const std::function<Outcome()> steps[] = {
        [&] { return ImportBreakCodes(path(QStringLiteral("concur.brk")), db, true, true); },
        [&] { return ImportEmployees(path(QStringLiteral("Employee.dat")), db, true, true); },
        [&] { return loadDepartments(db); },
        [&] { return loadProducts(db); },
        [&] { return loadSalesmen(db); },
        [&] { return ImportStock(path(QStringLiteral("stock.dat")), db, true, true); },
        [&] { return ImportJobLog(path(QStringLiteral("job.log")), db, true, true); },
        [&] { return loadAllDetails(db); },
        [&] { return loadAllDays(db); },
    };
    // Steps run in the listed order, and the first failure is returned at once, leaving the tables
    // filled by the earlier steps and the later ones still empty.
    for (const auto &step : steps) {
        const Outcome o = step();
        if (!o.ok())
            return o;
    }
    return Outcome::done();
}

} // namespace dk::dosimport
