/*
 * Reads the DOS break codes, Job.log, the day file and the detail file of each job booked that
 * day, and matches every record against its database row by a key built from the same fields on
 * both sides. Keys are trimmed fields joined by kSep, so a record and a row match only when every
 * field agrees. Each pass adds to one FloorCount: records read, records matched and rows written.
 * With write set, tickFloor runs the four passes in one transaction, inserting or updating what no
 * row matched, deleting detail rows no record matched and rewriting CONCUR whole when the break
 * codes differ.
 */
#include "TickFloor.h"

#include "dos/files/DosFormat.h"
#include "dos/files/DosRecords.h"
#include "dos/files/JobDetailFile.h"
#include "dos/load/LoadSupport.h"
#include "dos/load/RecordRows.h"
#include "platform/db/RowInserter.h"
#include "platform/db/Values.h"
#include "platform/text/HoursMinutes.h"
#include "platform/text/Numbers.h"

#include <QFile>
#include <QHash>

namespace dk::bench {

namespace {
// Ends every field of a key, so "ab" then "c" and "a" then "bc" give different keys unless a field
// holds this byte itself.
constexpr char kSep = '\x1f';

QByteArrayView trimmed(QByteArrayView v)
{
    // Space, tab, newline, vertical tab, form feed and carriage return ('\t' to '\r' is 9 to 13);
    // an all-blank view trims to empty.
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    qsizetype b = 0, e = v.size();
    while (b < e && space(v[b]))
        ++b;
    while (e > b && space(v[e - 1]))
        --e;
    return v.sliced(b, e - b);
}

// A view into rec without a copy; at is where the record starts and offset where the field starts
// in it, so at + offset + width must stay within rec.
QByteArrayView fieldOf(const QByteArray &rec, qsizetype at, int offset, int width)
{
    return trimmed(QByteArrayView(rec.constData() + at + offset, width));
}

// "hh:mm" of a time field as the DOS files write it, or read in full.
QByteArray timeOf(QByteArrayView f)
{
    // Text already in "hh:mm" form (for example "08:30") and empty text are kept as they are;
    // anything else is parsed and rewritten as clock text, or kept trimmed when it cannot be read.
    f = trimmed(f);
    if (f.isEmpty() || (f.size() == 5 && f[2] == ':'))
        return f.toByteArray();
    const text::TypedTime t = text::readTypedTime(QString::fromLatin1(f));
    return t ? text::clockText(t.time()).toLatin1() : f.toByteArray();
}

// The rows read, by key: the ids of the rows of each key.
using RowsByKey = QHash<QByteArray, QList<qint64>>;

// Matches a record with a row of its key that no record matched before.
bool matchOne(RowsByKey &stored, const QByteArray &key, FloorCount &n)
{
    // A record counts as read whether or not it matches.
    ++n.records;
    const auto it = stored.find(key);
    if (it == stored.end() || it.value().isEmpty())
        return false;
    // Each row matches at most one record: two identical records against one row match once, and
    // under write the second is inserted.
    it.value().removeFirst();
    ++n.matched;
    return true;
}

// Read from MODA, so under write it already includes the jobs that the day-file pass inserted just
// before.
QStringList jobsOfDay(db::Database &db, const QDate &day)
{
    QStringList jobs;
    db.scan(QStringLiteral("SELECT DISTINCT JOB FROM MODA WHERE \"DATE\" = ?"), {day}, [&](const db::ScanRow &r) {
        jobs << QString::fromUtf8(r.text(0));
        return true;
    });
    return jobs;
}

// A missing file reads as empty, so its pass sees no records and, for detail files, is skipped.
QByteArray readIfThere(const QString &path)
{
    return QFile::exists(path) ? dos::readDosFile(path) : QByteArray();
}

// Blank lines are dropped and trimming also strips the '\r' that split('\n') leaves. The codes are
// compared as one ordered list against OPCODE by RECNUM, so a change of order alone is a
// difference.
void breakCodes(db::Database &db, const QString &dosDir, bool write, FloorCount &n)
{
    QList<QByteArray> codes;
    for (QByteArray line : readIfThere(dosDir + QStringLiteral("concur.brk")).split('\n')) {
        line = trimmed(line).toByteArray();
        if (!line.isEmpty())
            codes << line;
    }
    QList<QByteArray> stored;
    db.scan(QStringLiteral("SELECT OPCODE FROM CONCUR ORDER BY RECNUM"), {}, [&](const db::ScanRow &r) {
        stored << r.text(0).toByteArray();
        return true;
    });
    n.records += codes.size();
    // All or nothing: on a difference without write, neither matched nor written grows.
    if (codes == stored) {
        n.matched += codes.size();
    } else if (write) {
        // The whole table is replaced with RECNUM numbered from 1 in file order, and every code
        // counts as written.
        db.exec(QStringLiteral("DELETE FROM CONCUR"));
        db::RowInserter ins(db, QStringLiteral("CONCUR"), {"OPCODE", "RECNUM"});
        for (int i = 0; i < codes.size(); ++i)
            ins.add({QString::fromLatin1(codes[i]), i + 1});
        n.written += codes.size();
    }
}

// A job's row as matched: its texts (Null marked) and its three numbers.
struct JobRow {
    // Non-number columns in order, each followed by kSep, with "\x01" standing for Null so that
    // Null and empty text differ.
    QByteArray texts;
    double cost = 0;
    qint64 qty = 0;
    qint64 status = 0;
    bool operator==(const JobRow &o) const { return texts == o.texts && cost == o.cost && qty == o.qty && status == o.status; }
};
// Column positions in jobLogColumns(); these three are compared as numbers, so how the file or the
// database writes them does not matter.
constexpr int kCost = 8, kQty = 13, kStatus = 14;

// Builds the same shape from a file record as the JOBLOG scan builds from a row, so the two
// compare with ==.
JobRow rowOf(const QVariantList &v)
{
    JobRow j;
    for (int i = 0; i < v.size(); ++i) {
        if (i == kCost)
            j.cost = double(v[i].toFloat());
        else if (i == kQty)
            j.qty = v[i].toLongLong();
        else if (i == kStatus)
            j.status = v[i].toLongLong();
        else if (v[i].isNull())
            j.texts += "\x01";
        else
            j.texts += (v[i].typeId() == QMetaType::QDate ? db::storedDate(v[i].toDate()) : v[i].toString()).toUtf8();
        j.texts += kSep;
    }
    return j;
}

void jobLog(db::Database &db, const QString &dosDir, bool write, FloorCount &n)
{
    const QStringList &columns = dosimport::jobLogColumns();
    QHash<QByteArray, JobRow> stored;
    stored.reserve(32768);
    db.scan(QStringLiteral("SELECT %1 FROM JOBLOG").arg(dosimport::sqlList(columns, QString())), {}, [&](const db::ScanRow &r) {
        JobRow j;
        for (int i = 0; i < columns.size(); ++i) {
            if (i == kCost)
                j.cost = r.number(i);
            else if (i == kQty)
                j.qty = r.integer(i);
            else if (i == kStatus)
                j.status = r.integer(i);
            else
                j.texts += r.isNull(i) ? QByteArrayView("\x01") : r.text(i);
            j.texts += kSep;
        }
        // Keyed by the first column, JOB, which the file record is looked up by.
        stored.insert(r.text(0).toByteArray(), j);
        return true;
    });
    const QByteArray bytes = readIfThere(dosDir + QStringLiteral("Job.log"));
    std::optional<db::Statement> update, insert;
    // Starts one record in, past the header; a trailing partial record is ignored. The record
    // number given is at / length + 1, so the first data record is numbered 2.
    for (qsizetype at = dos::kJobLogLength; at + dos::kJobLogLength <= bytes.size(); at += dos::kJobLogLength) {
        const auto v = dosimport::jobLogValues(bytes.mid(at, dos::kJobLogLength), {QStringLiteral("Job.log"), at / dos::kJobLogLength + 1});
        // Records that jobLogValues rejects are neither counted nor written.
        if (!v)
            continue;
        ++n.records;
        const auto it = stored.constFind(v->at(0).toString().toUtf8());
        if (it != stored.constEnd() && it.value() == rowOf(*v)) {
            ++n.matched;
            continue;
        }
        if (!write)
            continue;
        // Every column but JOB, plus the joined description of columns 11 and 12; an update binds
        // JOB last for its WHERE, an insert puts JOB first.
        QVariantList values = v->mid(1);
        values << dosimport::joinedDescription(v->at(11).toString(), v->at(12).toString());
        if (it != stored.constEnd()) {
            // Statements are prepared on first need and reused for every later record.
            if (!update)
                update.emplace(db.prepare(QStringLiteral("UPDATE JOBLOG SET %1, DESCRIPTION = ? WHERE JOB = ?")
                                              .arg(dosimport::sqlList(columns.mid(1), QStringLiteral(" = ?")))));
            update->exec(values << v->at(0));
        } else {
            if (!insert)
                insert.emplace(db.prepare(db::insertSql(QStringLiteral("JOBLOG"), columns + QStringList{QStringLiteral("DESCRIPTION")})));
            insert->exec(QVariantList{v->at(0)} + values);
        }
        ++n.written;
    }
}

void dayFile(db::Database &db, const QString &dosDir, const QDate &day, bool write, FloorCount &n)
{
    RowsByKey stored;
    // The stored login and logout are cut to their hh:mm part to compare with the file's times.
    // Material code stands in for OPCODE when set, and only then is QTY part of the key.
    db.scan(QStringLiteral("SELECT EMPLID, SUBSTR(LOGINTIME, 12, 5), SUBSTR(LOGOUTTIME, 12, 5), ELAPSED, JOB, OPCODE, MATLCODE, QTY, rowid "
                           "FROM MODA WHERE \"DATE\" = ?"),
            {day}, [&](const db::ScanRow &r) {
                const QByteArrayView matl = trimmed(r.text(6));
                QByteArray key = trimmed(r.text(0)).toByteArray();
                for (QByteArrayView f : {r.text(1), r.text(2), trimmed(r.text(3)), trimmed(r.text(4)), matl.isEmpty() ? trimmed(r.text(5)) : matl})
                    key += kSep + f.toByteArray();
                key += kSep;
                if (!matl.isEmpty())
                    key += dos::numberText(r.number(7)).toLatin1();
                stored[key] << r.integer(8);
                return true;
            });
    const QByteArray bytes = readIfThere(dosDir + QStringLiteral("moda") + dos::dayFileSuffix(day));
    std::optional<db::Statement> insert;
    // Lines are 46 bytes of fields plus "\r\n", so 48 apart; a last line without its line end
    // still counts.
    for (qsizetype at = 0; at + 46 <= bytes.size(); at += 48) {
        const QByteArray start = timeOf(QByteArrayView(bytes.constData() + at + 5, 5));
        const QByteArray end = timeOf(QByteArrayView(bytes.constData() + at + 11, 5));
        const QByteArrayView qty = fieldOf(bytes, at, 38, 8);
        // Only the first two bytes of the employee field are keyed, matching the EMPLID taken from
        // the row.
        QByteArray key = fieldOf(bytes, at, 0, 2).toByteArray();
        for (QByteArrayView f : {QByteArrayView(start), QByteArrayView(end), fieldOf(bytes, at, 17, 5), fieldOf(bytes, at, 23, 8), fieldOf(bytes, at, 32, 5)})
            key += kSep + f.toByteArray();
        key += kSep;
        if (!qty.isEmpty())
            key += dos::numberText(text::numberOf(QString::fromLatin1(qty)).value_or(0)).toLatin1();
        if (matchOne(stored, key, n) || !write)
            continue;
        if (!insert)
            insert.emplace(db.prepare(db::insertSql(QStringLiteral("MODA"), {"DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "SLOGINTIME", "SLOGOUTTIME", "ELAPSED", "JOB", "OPCODE"})));
        const QTime in = QTime::fromString(QString::fromLatin1(start), QStringLiteral("HH:mm"));
        const QTime out = QTime::fromString(QString::fromLatin1(end), QStringLiteral("HH:mm"));
        insert->exec({day, QString::fromLatin1(fieldOf(bytes, at, 0, 2)), in, out, QString::fromLatin1(start), QString::fromLatin1(end),
                      QString::fromLatin1(fieldOf(bytes, at, 17, 5)), QString::fromLatin1(fieldOf(bytes, at, 23, 8)),
                      QString::fromLatin1(fieldOf(bytes, at, 32, 5))});
        ++n.written;
    }
}

void detailFiles(db::Database &db, const QString &dosDir, const QDate &day, bool write, FloorCount &n)
{
    const int length = dos::kJobDetailLength;
    std::optional<db::Statement> insert, remove;
    for (const QString &job : jobsOfDay(db, day)) {
        const QByteArray bytes = readIfThere(dosDir + job + QStringLiteral(".dat"));
        // A file shorter than one record has no header and is skipped, and so are its stored rows.
        if (bytes.size() < length)
            continue;
        RowsByKey stored;
        db.scan(QStringLiteral("SELECT ID, EMPLID, SUBSTR(\"DATE\", 1, 10), SUBSTR(LOGINTIME, 12, 5), SUBSTR(LOGOUTTIME, 12, 5), ELAPSED, CODE "
                               "FROM JOB WHERE JOB = ? ORDER BY ID"),
                {job}, [&](const db::ScanRow &r) {
                    QByteArray key = trimmed(r.text(1)).toByteArray();
                    for (QByteArrayView f : {r.text(2), r.text(3), r.text(4), trimmed(r.text(5)), trimmed(r.text(6))})
                        key += kSep + f.toByteArray();
                    stored[key] << r.integer(0);
                    return true;
                });
        // The header holds the number of the last record; text that is not a number gives 0, and
        // then no record is read.
        const qsizetype last = qsizetype(text::numberOf(QString::fromLatin1(bytes.left(length))).value_or(0));
        // Records run from 2 to last and stop early if the file is shorter than the header claims;
        // record 2 begins at byte length.
        for (qsizetype r = 2; r <= last && r * length <= bytes.size(); ++r) {
            const qsizetype at = (r - 1) * length;
            const QByteArrayView d = fieldOf(bytes, at, 4, 8);
            // Two-digit years below 50 are 20yy, the others 19yy: "08/27/07" gives 2007-08-27.
            const int yy = d.sliced(6, 2).toInt();
            const QByteArray date = QDate(yy < 50 ? 2000 + yy : 1900 + yy, d.sliced(0, 2).toInt(), d.sliced(3, 2).toInt()).toString(Qt::ISODate).toLatin1();
            const QByteArray start = timeOf(QByteArrayView(bytes.constData() + at + 12, 5));
            const QByteArray end = timeOf(QByteArrayView(bytes.constData() + at + 17, 5));
            QByteArray key = fieldOf(bytes, at, 0, 2).toByteArray();
            for (QByteArrayView f : {QByteArrayView(date), QByteArrayView(start), QByteArrayView(end), fieldOf(bytes, at, 22, 5), fieldOf(bytes, at, 27, 8)})
                key += kSep + f.toByteArray();
            if (matchOne(stored, key, n) || !write)
                continue;
            if (!insert)
                insert.emplace(db.prepare(db::insertSql(QStringLiteral("JOB"), {"JOB", "DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "ELAPSED", "CODE"})));
            insert->exec({job, QDate::fromString(QString::fromLatin1(date), Qt::ISODate), QString::fromLatin1(fieldOf(bytes, at, 0, 2)),
                          QTime::fromString(QString::fromLatin1(start), QStringLiteral("HH:mm")),
                          QTime::fromString(QString::fromLatin1(end), QStringLiteral("HH:mm")), QString::fromLatin1(fieldOf(bytes, at, 22, 5)),
                          QString::fromLatin1(fieldOf(bytes, at, 27, 8))});
            ++n.written;
        }
        if (!write)
            continue;
        // Rows still left matched no record in the file; under write they are deleted, and each
        // counts as written.
        for (const QList<qint64> &ids : std::as_const(stored)) {
            for (qint64 id : ids) {
                if (!remove)
                    remove.emplace(db.prepare(QStringLiteral("DELETE FROM JOB WHERE ID = ?")));
                remove->exec({id});
                ++n.written;
            }
        }
    }
}
} // namespace

FloorCount tickFloor(db::Database &db, const QString &dosDir, const QDate &day, bool write)
{
    FloorCount n;
    std::optional<db::Transaction> t;
    // Only writing opens a transaction, so all four passes commit together; reading alone runs
    // without one.
    if (write)
        t.emplace(db);
    // The day file comes before the detail files, so under write the jobs it adds are in MODA
    // before jobsOfDay reads them.
    breakCodes(db, dosDir, write, n);
    jobLog(db, dosDir, write, n);
    dayFile(db, dosDir, day, write, n);
    detailFiles(db, dosDir, day, write, n);
    if (t)
        t->commit();
    return n;
}

QString tickCounts(db::Database &db, const QDate &day)
{
    // One text of row counts and description lengths, so two databases brought in step with the
    // same folder can be compared by equal strings.
    return QStringLiteral("JOBLOG %1 / %2, MODA %3, JOB %4")
        .arg(db.scalar(QStringLiteral("SELECT COUNT(*) FROM JOBLOG")).toLongLong())
        .arg(db.scalar(QStringLiteral("SELECT SUM(LENGTH(\"DESC\") + LENGTH(DESCRIPTION)) FROM JOBLOG")).toLongLong())
        .arg(db.scalar(QStringLiteral("SELECT COUNT(*) FROM MODA WHERE \"DATE\" = ?"), {day}).toLongLong())
        .arg(db.scalar(QStringLiteral("SELECT COUNT(*) FROM JOB WHERE JOB IN (SELECT JOB FROM MODA WHERE \"DATE\" = ?)"), {day}).toLongLong());
}

} // namespace dk::bench
