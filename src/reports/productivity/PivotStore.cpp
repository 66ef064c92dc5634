#include "PivotStore.h"
#include "ProductivitySql.h"

#include "platform/db/Database.h"

#include "platform/db/DbError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace dk::productivity {

namespace {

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

QString fieldExpr(const QString &caption)
{
    for (const FieldSql &f : kFields)
        if (caption == QLatin1String(f.caption))
            return QString::fromLatin1(f.expr);
    return {};
}

QString timeOfDay(const QString &column)
{
    return QStringLiteral("(CAST(SUBSTR(%1, 1, 2) AS INTEGER) + CAST(SUBSTR(%1, 4, 2) AS INTEGER) / 60.0)").arg(column);
}

} // namespace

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

static const QString kJoins = QStringLiteral(
    "FROM MODA INNER JOIN EMPLOYEES ON EMPLOYEES.EMPLID = MODA.EMPLID INNER JOIN JOBLOG ON JOBLOG.JOB = MODA.JOB "
    "INNER JOIN OPN ON OPN.DEPTID = SUBSTR(MODA.OPCODE, 1, 2) AND OPN.OPN = SUBSTR(MODA.OPCODE, 3) "
    "INNER JOIN DEPTS ON DEPTS.DEPTID = OPN.DEPTID ");

PivotFacts PivotStore::load(db::Database &db, const QStringList &fields, const QStringList &breakCodes)
{
    PivotFacts facts;
    QStringList select, group;
    for (const QString &f : fields) {
        const QString e = fieldExpr(f);
        if (e.isEmpty())
            continue;
        facts.fields << f;
        select << e;
        group << e;
    }
    const QString mins = elapsedMinutesSql(QStringLiteral("MODA"));
    const QString tin = timeOfDay(QStringLiteral("MODA.SLOGINTIME"));
    const QString tout = timeOfDay(QStringLiteral("MODA.SLOGOUTTIME"));
    const QString attend = QStringLiteral("(CASE WHEN %2 >= %1 THEN %2 - %1 ELSE %2 - %1 + 24 END)").arg(tin, tout);
    select << QStringLiteral("SUM(CASE WHEN MODA.OPCODE IN (?,?,?,?) THEN 0 ELSE %1 * OPN.PERCENT END) / 6000.0").arg(mins)
           << QStringLiteral("SUM(%1) / 60.0").arg(mins) << QStringLiteral("SUM(%1)").arg(attend)
           << QStringLiteral("SUM(CASE WHEN COALESCE(EMPLOYEES.HRSPERDAY, 0) - %1 < 0 THEN 0 ELSE COALESCE(EMPLOYEES.HRSPERDAY, 0) - %1 END)")
                  .arg(attend);
    QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QLatin1Char(' ') + kJoins;
    if (!group.isEmpty())
        sql += QStringLiteral("GROUP BY ") + group.join(QStringLiteral(", "));

    QVariantList params;
    for (int k = 0; k < 4; ++k)
        params << breakCodes.value(k);
    // Read with a forward-only cursor: a year of entries is many rows.
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw db::DbError(db::err::General, q.lastError().text());
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec())
        throw db::DbError(db::err::General, q.lastError().text());
    const int n = facts.fields.size();
    while (q.next()) {
        QStringList key;
        key.reserve(n);
        for (int i = 0; i < n; ++i)
            key << q.value(i).toString();
        std::array<double, MeasureCount> v{};
        for (int m = 0; m < MeasureCount; ++m)
            v[m] = q.value(n + m).toDouble();
        facts.keys << key;
        facts.values << v;
    }
    return facts;
}

bool PivotStore::hasEntries(db::Database &db)
{
    return db.first(QStringLiteral("SELECT 1 AS X ") + kJoins + QStringLiteral("LIMIT 1")).has_value();
}

} // namespace dk::productivity
