/*
 * Reads the productivity pivot's raw facts from the shop database. kFields maps each field caption
 * to a SQL expression. members() lists a field's possible values. load() has the database sum the
 * counted time entries by their stored keys, then labels each group with department, operation,
 * employee and client names from lookup tables, merging groups that end up with the same labels.
 * kCounted is the FROM and WHERE shared by load() and hasEntries(), so both count the same
 * entries.
 */
#include "PivotStore.h"
#include "ProductivitySql.h"

#include "platform/db/Database.h"

#include "platform/db/DbError.h"

#include <QHash>
#include <algorithm>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace dk::productivity {

namespace {

// One pivot field: the caption the pivot shows, and the SQL expression of its member in a MODA
// row.
struct FieldSql {
    const char *caption;
    const char *expr;
};

// Month and quarter are written so that they sort as numbers do.
const FieldSql kFields[] = {
    {"Department", "DEPTS.DEPT"},
    {"Operation", "OPN.\"DESC\""},
    {"Employee", "EMPLOYEES.NAME"},
    {"Job No", "MODA.JOB"},
    {"Year", "SUBSTR(MODA.DATE, 1, 4)"},
    {"Quarter", "CAST((CAST(SUBSTR(MODA.DATE, 6, 2) AS INTEGER) + 2) / 3 AS INTEGER)"},
    {"Month", "SUBSTR(MODA.DATE, 6, 2)"},
    {"Client", "JOBLOG.ACCTNAME"},
};

// Gives an empty string for a caption not in kFields; load() uses this to drop unknown fields.
QString fieldExpr(const QString &caption)
{
    for (const FieldSql &f : kFields)
        if (caption == QLatin1String(f.caption))
            return QString::fromLatin1(f.expr);
    return {};
}

// Hours as a fraction, from characters 1–2 as hours and 4–5 as minutes of a time text: "13:45"
// gives 13 + 45 / 60.0 = 13.75.
QString timeOfDay(const QString &column)
{
    return QStringLiteral("(CAST(SUBSTR(%1, 1, 2) AS INTEGER) + CAST(SUBSTR(%1, 4, 2) AS INTEGER) / 60.0)").arg(column);
}

} // namespace

// The order matches the four values load() builds for each group: charged, logged, attended,
// unattended.
QStringList pivotMeasureCaptions()
{
    return {QStringLiteral("Charged"), QStringLiteral("Logged"), QStringLiteral("Attended"), QStringLiteral("Unattended")};
}

QStringList pivotFieldCaptions()
{
    QStringList out;
    for (const FieldSql &f : kFields)
        out << QString::fromLatin1(f.caption);
    return out;
}

// The entries that count: employee, job and operation known.
static const QString kCounted = QStringLiteral(
    "FROM MODA INNER JOIN EMPLOYEES ON EMPLOYEES.EMPLID = MODA.EMPLID "
    "WHERE MODA.JOB IN (SELECT JOB FROM JOBLOG) AND MODA.OPCODE IN (SELECT OPN.DEPTID || OPN.OPN FROM OPN INNER JOIN DEPTS ON DEPTS.DEPTID = OPN.DEPTID) ");

namespace {

// The condition that keeps the entries of one member of a field.
QString memberCondition(const QString &field)
{
    // Each condition has exactly one placeholder, so load() binds exactly one value per page
    // field. Quarter casts the bound text to an integer so that "2" matches the computed quarter
    // number. An unknown field gives an empty condition, which load() skips.
    static const QHash<QString, QString> conditions{
        {QStringLiteral("Department"),
         QStringLiteral("MODA.OPCODE IN (SELECT OPN.DEPTID || OPN.OPN FROM OPN INNER JOIN DEPTS ON DEPTS.DEPTID = OPN.DEPTID WHERE DEPTS.DEPT = ?)")},
        {QStringLiteral("Operation"), QStringLiteral("MODA.OPCODE IN (SELECT OPN.DEPTID || OPN.OPN FROM OPN WHERE OPN.\"DESC\" = ?)")},
        {QStringLiteral("Employee"), QStringLiteral("MODA.EMPLID IN (SELECT EMPLID FROM EMPLOYEES WHERE NAME = ?)")},
        {QStringLiteral("Job No"), QStringLiteral("MODA.JOB = ?")},
        {QStringLiteral("Year"), QStringLiteral("SUBSTR(MODA.DATE, 1, 4) = ?")},
        {QStringLiteral("Quarter"), QStringLiteral("CAST((CAST(SUBSTR(MODA.DATE, 6, 2) AS INTEGER) + 2) / 3 AS INTEGER) = CAST(? AS INTEGER)")},
        {QStringLiteral("Month"), QStringLiteral("SUBSTR(MODA.DATE, 6, 2) = ?")},
        {QStringLiteral("Client"), QStringLiteral("MODA.JOB IN (SELECT JOB FROM JOBLOG WHERE ACCTNAME = ?)")},
    };
    return conditions.value(field);
}

} // namespace

// Members are distinct, non-empty and sorted without regard to case. Quarter and Month are fixed
// lists and need no query. An unknown field gives an empty list.
QStringList PivotStore::members(db::Database &db, const QString &field)
{
    QString sql;
    if (field == QLatin1String("Department"))
        sql = QStringLiteral("SELECT DISTINCT DEPT AS M FROM DEPTS");
    else if (field == QLatin1String("Operation"))
        sql = QStringLiteral("SELECT DISTINCT \"DESC\" AS M FROM OPN");
    else if (field == QLatin1String("Employee"))
        sql = QStringLiteral("SELECT DISTINCT NAME AS M FROM EMPLOYEES");
    else if (field == QLatin1String("Job No"))
        sql = QStringLiteral("SELECT JOB AS M FROM JOBLOG");
    else if (field == QLatin1String("Client"))
        sql = QStringLiteral("SELECT DISTINCT ACCTNAME AS M FROM JOBLOG");
    else if (field == QLatin1String("Year"))
        sql = QStringLiteral("SELECT DISTINCT SUBSTR(DATE, 1, 4) AS M FROM MODA WHERE DATE IS NOT NULL");
    else if (field == QLatin1String("Quarter"))
        return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    else if (field == QLatin1String("Month")) {
        QStringList months;
        for (int m = 1; m <= 12; ++m)
            months << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
        return months;
    } else
        return {};
    QStringList out;
    for (const db::Row &r : db.query(sql)) {
        const QString m = r.text(QStringLiteral("M"));
        // Blank values and repeats are dropped here, which also covers the Job No query that has
        // no DISTINCT.
        if (!m.isEmpty() && !out.contains(m))
            out << m;
    }
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return out;
}

// Fields are kept in the order given, with repeats and unknown captions removed. Each key in
// facts.keys lists one member per kept field, in that order.
PivotFacts PivotStore::load(db::Database &db, const QStringList &fields, const QStringList &breakCodes, const QHash<QString, QString> &only)
{
    PivotFacts facts;
    for (const QString &f : fields)
        if (!fieldExpr(f).isEmpty() && !facts.fields.contains(f))
            facts.fields << f;
    const auto uses = [&](const char *f) { return facts.fields.contains(QLatin1String(f)); };
    // Client needs the job too, because the client name is looked up from the job afterwards.
    const bool byJob = uses("Job No") || uses("Client");
    const bool byYear = uses("Year");
    // Quarter is worked out from the month, so it needs the month key as well.
    const bool byMonth = uses("Month") || uses("Quarter");

    // The database sums the entries by their stored keys (operation code,
    // employee, and the date parts and job where a field needs them); the
    // names behind the keys are put on afterwards, from the small tables.
    QStringList keys{QStringLiteral("MODA.OPCODE"), QStringLiteral("MODA.EMPLID")};
    if (byYear)
        keys << QStringLiteral("SUBSTR(MODA.DATE, 1, 4)");
    if (byMonth)
        keys << QStringLiteral("SUBSTR(MODA.DATE, 6, 2)");
    if (byJob)
        keys << QStringLiteral("MODA.JOB");
    const QString mins = elapsedMinutesSql(QStringLiteral("MODA"));
    const QString tin = timeOfDay(QStringLiteral("MODA.SLOGINTIME"));
    const QString tout = timeOfDay(QStringLiteral("MODA.SLOGOUTTIME"));
    // A logout time earlier than the login time is taken as past midnight: in 21:30 and out 02:00
    // gives 2 - 21.5 + 24 = 4.5 hours.
    const QString attend = QStringLiteral("(CASE WHEN %2 >= %1 THEN %2 - %1 ELSE %2 - %1 + 24 END)").arg(tin, tout);
    const QString avail = QStringLiteral("COALESCE(EMPLOYEES.HRSPERDAY, 0)");
    QString filter;
    QVariantList params;
    // Each page field adds an AND after kCounted's WHERE. Its bound value is appended in the same
    // loop, so the values stay in placeholder order.
    for (auto it = only.begin(); it != only.end(); ++it) {
        const QString c = memberCondition(it.key());
        if (c.isEmpty())
            continue;
        filter += QStringLiteral("AND ") + c + QLatin1Char(' ');
        params << it.value();
    }
    // The result columns are the keys first (n of them), then logged minutes at n, attended hours
    // at n+1, and unattended hours at n+2. Unattended is the employee's hours per day minus
    // attended, held at 0 in each group: 8 and 7.25 give 0.75, while 8 and 9 give 0.
    const QString sql = QStringLiteral("SELECT %1, SUM(%2), SUM(%3), SUM(CASE WHEN %4 - %3 < 0 THEN 0 ELSE %4 - %3 END) %5%6GROUP BY %1")
                            .arg(keys.join(QStringLiteral(", ")), mins, attend, avail, kCounted, filter);

    struct Op { QString dept, desc; double percent = 0; };
    // Keyed by the upper-cased code, so the lookup ignores case. A code not found gives an Op with
    // empty names and percent 0, which charges nothing.
    QHash<QString, Op> ops;
    for (const db::Row &r : db.query(QStringLiteral("SELECT OPN.DEPTID || OPN.OPN AS CODE, DEPTS.DEPT AS DEPT, OPN.\"DESC\" AS DESCR, "
                                                    "OPN.PERCENT AS PCT FROM OPN INNER JOIN DEPTS ON DEPTS.DEPTID = OPN.DEPTID")))
        ops.insert(r.text(QStringLiteral("CODE")).toUpper(),
                   {r.text(QStringLiteral("DEPT")), r.text(QStringLiteral("DESCR")), r.number(QStringLiteral("PCT"))});
    QHash<QString, QString> names;
    for (const db::Row &r : db.query(QStringLiteral("SELECT EMPLID, NAME FROM EMPLOYEES")))
        names.insert(r.text(QStringLiteral("EMPLID")).toUpper(), r.text(QStringLiteral("NAME")));
    QHash<QString, QString> clients;
    // Clients are read only when the Client field is in use.
    if (uses("Client"))
        for (const db::Row &r : db.query(QStringLiteral("SELECT JOB, ACCTNAME FROM JOBLOG")))
            clients.insert(r.text(QStringLiteral("JOB")).toUpper(), r.text(QStringLiteral("ACCTNAME")));
    // Operation codes whose time is logged but never charged.
    QSet<QString> breaks;
    for (const QString &c : breakCodes)
        breaks.insert(c.toUpper());

    // Read with a forward-only cursor.
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    // A failed prepare or exec is thrown as a DbError carrying the driver's message.
    if (!q.prepare(sql))
        throw db::DbError(db::err::General, q.lastError().text());
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec())
        throw db::DbError(db::err::General, q.lastError().text());
    // Maps a label list to its index in facts.keys and facts.values. Several stored-key groups can
    // end up with the same labels and are summed into one; for example, with no Employee field,
    // every employee's group for one operation lands on one key.
    QHash<QStringList, int> at;
    const int n = int(keys.size());
    while (q.next()) {
        const QString code = q.value(0).toString();
        const Op op = ops.value(code.toUpper());
        // Columns 0 and 1 are OPCODE and EMPLID. The optional keys follow in the order they were
        // appended to keys.
        int k = 2;
        const QString year = byYear ? q.value(k++).toString() : QString();
        const QString month = byMonth ? q.value(k++).toString() : QString();
        const QString job = byJob ? q.value(k++).toString() : QString();
        QStringList key;
        key.reserve(facts.fields.size());
        // Quarter is (month + 2) / 3 in whole numbers, so "08" gives 10 / 3 = 3. The last branch
        // is Client, found by job.
        for (const QString &f : facts.fields) {
            if (f == QLatin1String("Department"))
                key << op.dept;
            else if (f == QLatin1String("Operation"))
                key << op.desc;
            else if (f == QLatin1String("Employee"))
                key << names.value(q.value(1).toString().toUpper());
            else if (f == QLatin1String("Job No"))
                key << job;
            else if (f == QLatin1String("Year"))
                key << year;
            else if (f == QLatin1String("Quarter"))
                key << QString::number((month.toInt() + 2) / 3);
            else if (f == QLatin1String("Month"))
                key << month;
            else
                key << clients.value(job.toUpper());
        }
        const double minutes = q.value(n).toDouble();
        // Charged hours are the minutes / 60 times the operation's percent / 100: 90 minutes at 80
        // gives 90 * 80 / 6000 = 1.2. Break codes charge 0 but still count in logged hours.
        const std::array<double, MeasureCount> v{breaks.contains(code.toUpper()) ? 0.0 : minutes * op.percent / 6000.0, minutes / 60.0,
                                                  q.value(n + 1).toDouble(), q.value(n + 2).toDouble()};
        // A label list seen for the first time is appended, so facts keep the order of first
        // appearance in the query result.
        auto it = at.constFind(key);
        if (it == at.constEnd()) {
            at.insert(key, int(facts.keys.size()));
            facts.keys << key;
            facts.values << v;
        } else {
            for (int m = 0; m < MeasureCount; ++m)
                facts.values[*it][m] += v[m];
        }
    }
    return facts;
}

// LIMIT 1 stops at the first counted entry.
bool PivotStore::hasEntries(db::Database &db)
{
    return db.first(QStringLiteral("SELECT 1 AS X ") + kCounted + QStringLiteral("LIMIT 1")).has_value();
}

} // namespace dk::productivity
