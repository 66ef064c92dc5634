/*
 * Computes the departmental production rows from the MODA transactions joined to OPN, DEPTS and
 * EMPLOYEES, and writes them into the "Production" work table. compute() builds one grouped query.
 * Its key is the department, taken from the code's first two characters, when all operations are
 * asked for, and the whole operation code otherwise. It then folds the rows into an id-ordered map
 * of keys, each holding its employees. Key rows set the logged hours against the department's
 * daily hours times the days in the span; employee rows set the chargeable hours against the
 * logged ones. createTable() must run before fill().
 */
#include "ProductionStore.h"
#include "ProductivitySql.h"

#include "shop/cost/CostRule.h"
#include "database/ResultTable.h"
#include "platform/db/Database.h"
#include "platform/text/HoursMinutes.h"

#include <QMap>

namespace dk::productivity {

QList<ProductionRow> ProductionStore::compute(db::Database &db, const ProductionChoice &c)
{
    const bool allDepts = c.dept.trimmed() == QLatin1String("*");
    // A "*" department means all operations too, whatever opn holds.
    const bool allOps = allDepts || c.opn.trimmed() == QLatin1String("*");
    const QString mins = text::storedMinutesSql(QStringLiteral("MODA.ELAPSED"));
    // An operation code is the two-character department id followed by the operation number, as
    // the join on SUBSTR splits it.
    const QString key = allOps ? QStringLiteral("SUBSTR(MODA.OPCODE, 1, 2)") : QStringLiteral("MODA.OPCODE");
    const QString keyName = allOps ? QStringLiteral("DEPTS.DEPT") : QStringLiteral("DEPTS.DEPT || '-' || OPN.\"DESC\"");

    QVariantList params;
    QStringList where;
    const QString dates = shop::dateRangeSql(QStringLiteral("MODA.DATE"), c.range, &params);
    if (!dates.isEmpty())
        where << dates;
    if (!allDepts) {
        // The department, then the operation unless all of them: bound as a
        // pattern that matches the typed text literally.
        where << QStringLiteral("MODA.OPCODE LIKE ? ESCAPE '\\'");
        // Department "02" with operation "002" binds "02002", which matches only that code;
        // department "02" with operation "*" binds "02%", which matches every code starting with
        // 02. Any % or _ the user typed is escaped so it matches itself.
        params << likeLiteral(c.dept.trimmed() + (allOps ? QString() : c.opn.trimmed())) + (allOps ? QStringLiteral("%") : QString());
    }
    // CHGMINS counts only the minutes under operations whose PERCENT is above 0. Grouping by
    // MODA.EMPLID keeps transactions of unknown employees as rows of their own, with a null KNOWN.
    const QString sql =
        QStringLiteral("SELECT %1 AS KEYID, %2 AS KEYNAME, DEPTS.HRSDAY AS HRSDAY, MODA.EMPLID AS EMPLID, EMPLOYEES.EMPLID AS KNOWN, "
                       "EMPLOYEES.NAME AS NAME, SUM(%3) AS MINS, SUM(CASE WHEN OPN.PERCENT > 0 THEN %3 ELSE 0 END) AS CHGMINS "
                       "FROM MODA INNER JOIN OPN ON OPN.DEPTID = SUBSTR(MODA.OPCODE, 1, 2) AND OPN.OPN = SUBSTR(MODA.OPCODE, 3) "
                       "INNER JOIN DEPTS ON DEPTS.DEPTID = OPN.DEPTID "
                       "LEFT JOIN EMPLOYEES ON EMPLOYEES.EMPLID = MODA.EMPLID %4"
                       "GROUP BY %1, %2, DEPTS.HRSDAY, MODA.EMPLID, EMPLOYEES.EMPLID, EMPLOYEES.NAME")
            .arg(key, keyName, mins, where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")) + QLatin1Char(' '));

    // Every key uses the same day count: the range closed by bookedSpan() and counted with both
    // ends included.
    const int days = dayCount(bookedSpan(db, c.range, c.today));
    struct Key {
        ProductionRow head;
        double hrsDay = 0;
        QMap<QString, ProductionRow> employees;
    };
    QMap<QString, Key> keys;
    for (const db::Row &r : db.query(sql, params)) {
        const QString id = r.text(QStringLiteral("KEYID"));
        // Upper-casing the key folds ids that differ only in case into one key, and the QMap then
        // yields the keys in id order. The first row seen for a key supplies its id text, its name
        // and its daily hours.
        Key &k = keys[id.toUpper()];
        if (k.head.deptId.isEmpty()) {
            k.head.deptId = id;
            k.head.dept = r.text(QStringLiteral("KEYNAME"));
            k.head.days = days;
            k.hrsDay = r.number(QStringLiteral("HRSDAY"));
        }
        // The minutes are added to the key before the check for an unknown employee, so such
        // transactions count in the key's total only.
        const qint64 m = r.integer(QStringLiteral("MINS"));
        k.head.totalMinutes += m;
        if (r.value(QStringLiteral("KNOWN")).isNull())
            continue;
        const QString emplId = r.text(QStringLiteral("KNOWN"));
        // Totals are added with +=, so several rows for one employee under the same key add up.
        ProductionRow &e = k.employees[emplId];
        e.grp = 2;
        e.deptId = k.head.deptId;
        e.dept = k.head.dept;
        e.emplId = emplId;
        e.name = r.text(QStringLiteral("NAME"));
        e.totalMinutes += m;
        e.chargeHours += r.integer(QStringLiteral("CHGMINS")) / 60.0;
    }
    QList<ProductionRow> out;
    for (Key &k : keys) {
        // A key's charge hours are the hours it had available: 8 hours a day over 5 days gives 40.
        // With 30 hours logged, the variance is 30 / 40 × 100 = 75.
        k.head.chargeHours = k.hrsDay * days;
        k.head.variance = ratio(k.head.totalHours(), k.head.chargeHours) * 100;
        out << k.head;
        for (ProductionRow &e : k.employees) {
            // For an employee, 6 chargeable hours out of 8 logged give 75; no logged time gives 0.
            e.variance = ratio(e.chargeHours, e.totalHours()) * 100;
            out << e;
        }
    }
    return out;
}

namespace {

const ResultTable &productionTable()
{
    auto text = [](const char *n) { return ResultTable::text(QString::fromLatin1(n)); };
    auto whole = [](const char *n) { return ResultTable::whole(QString::fromLatin1(n)); };
    auto number = [](const char *n) { return ResultTable::number(QString::fromLatin1(n)); };
    static const ResultTable table(QStringLiteral("Production"),
                                   {whole("SEQ"), text("DEPTID"), text("DEPT"), whole("GRP"), text("EMPLID"), text("NAME"),
                                    number("TOTHRS"), text("STOTHRS"), whole("DAYS"), number("CHGHRS"), text("SCHGHRS"),
                                    number("VARIANCE"), text("SVARIANCE")});
    return table;
}

} // namespace

void ProductionStore::createTable(db::Database &result)
{
    productionTable().create(result);
}

void ProductionStore::fill(db::Database &result, const QList<ProductionRow> &rows)
{
    int seq = 0;
    productionTable().fill(result, rows, [&](const ProductionRow &r) {
        // Each figure is written both as a number and as text: the hours as duration text and the
        // variance with two decimals. SEQ follows the order of `rows`, which is the order
        // compute() returns.
        return QVariantList{++seq, r.deptId, r.dept, r.grp, r.emplId, r.name, r.totalHours(), text::durationText(r.totalHours(), 4), r.days,
                            r.chargeHours, text::durationText(r.chargeHours, 4), r.variance, twoDecimals(r.variance)};
    });
}

db::Rows ProductionStore::departmentIds(db::Database &db)
{
    return db.query(QStringLiteral("SELECT DEPTID FROM DEPTS ORDER BY DEPTID"));
}

db::Rows ProductionStore::operationNumbers(db::Database &db, const QString &deptId)
{
    return db.query(QStringLiteral("SELECT OPN FROM OPN WHERE DEPTID = ? ORDER BY OPN"), {deptId});
}

std::optional<QString> ProductionStore::departmentName(db::Database &db, const QString &deptId)
{
    // Returns none when no row matches the id.
    if (const auto r = db.first(QStringLiteral("SELECT DEPT FROM DEPTS WHERE DEPTID = ?"), {deptId}))
        return r->text(QStringLiteral("DEPT"));
    return std::nullopt;
}

std::optional<QString> ProductionStore::operationName(db::Database &db, const QString &deptId, const QString &opn)
{
    if (const auto r = db.first(QStringLiteral("SELECT \"DESC\" FROM OPN WHERE DEPTID = ? AND OPN = ?"), {deptId, opn}))
        return r->text(QStringLiteral("DESC"));
    return std::nullopt;
}

} // namespace dk::productivity
