/*
 * Builds the production analysis rows for employees or for departments ("equipment") from the
 * standard detail tables, and writes them into two result work tables. analysis() runs one query
 * with two window subqueries, year-to-date and month-to-date. The year sums drive the rows and are
 * joined to the standards, the names and the month sums. The public employees() and equipment()
 * calls only choose the mode. createTables() must run before fill(), which numbers each table's
 * rows from 1 inside one transaction; the derived rates come from AnalysisRow's methods through
 * figures().
 */
#include "ProdAnalysisStore.h"
#include "ProductivitySql.h"

#include "database/ResultTable.h"
#include "platform/db/Database.h"
#include "platform/db/RowInserter.h"

namespace dk::productivity {

double AnalysisRow::mtdPerHour() const { return ratio(mtdQty, mtdHours); }
// Hours per unit, taken as 1 over the rate: for example, 120 units in 2 hours is 60 per hour,
// which gives an average of 1/60, about 0.0167. When the rate is 0, ratio() returns 0.
double AnalysisRow::mtdAverage() const { return ratio(1, mtdPerHour()); }
double AnalysisRow::ytdPerHour() const { return ratio(ytdQty, ytdHours); }
double AnalysisRow::ytdAverage() const { return ratio(1, ytdPerHour()); }
double AnalysisRow::stdAverage() const { return ratio(1, stdPerHour); }
// The percent by which the year's rate is above or below the standard: 55 per hour against a
// standard of 50 gives (5 / 50) × 100 = 10. A standard of 0 gives 0.
double AnalysisRow::variance() const { return ratio(ytdPerHour() - stdPerHour, stdPerHour) * 100; }

AnalysisWindows AnalysisWindows::at(const QDateTime &now)
{
    const QDate d = now.date();
    // Both windows begin at 00:00 on the first day and end at now: a now in mid-March gives March
    // 1 and January 1.
    return {QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0)), QDateTime(QDate(d.year(), 1, 1), QTime(0, 0)), now};
}

namespace {

// Sums of one window per (employee,) department and operation.
QString windowSql(bool employees, int ids)
{
    // The subquery gives one row per (employee,) department and operation, with STD summed as the
    // quantity and TIME as the minutes. Its placeholders are taken in this order: the start, the
    // end, and then one per id, so `ids` must equal the number of ids bound.
    const QString t = employees ? QStringLiteral("EMPLSTDDETL") : QStringLiteral("DEPTSTDDETL");
    const QString who = employees ? QStringLiteral("EMPLID, ") : QString();
    const QString idCol = employees ? QStringLiteral("EMPLID") : QStringLiteral("DEPTID");
    return QStringLiteral("(SELECT %1DEPTID, OPN, SUM(STD) AS QTY, SUM(\"TIME\") AS MINS FROM %2 "
                          "WHERE DATE >= ? AND DATE <= ? AND %3 IN (%4) GROUP BY %1DEPTID, OPN)")
        .arg(who, t, idCol, db::placeholders(ids));
}

QList<AnalysisRow> analysis(db::Database &db, bool employees, QStringList ids, const AnalysisWindows &w)
{
    // An IN list needs at least one value, so a single id is always bound.
    if (ids.isEmpty())
        ids << QStringLiteral("00"); // nothing ticked: id 00, normally nobody
    QVariantList params;
    // Adds the parameters in the order windowSql() takes them: the window's start, now, and then
    // each id.
    auto windowParams = [&](const QDateTime &from) {
        params << from << w.now;
        for (const QString &id : ids)
            params << id;
    };
    QString sql;
    if (employees) {
        // Inner joins drop any year row that has no standard, employee, operation or department.
        // The month sums are left-joined, so a row is kept even with nothing this month, and
        // HASMONTH is then null.
        sql = QStringLiteral("SELECT Y.EMPLID AS EMPLID, E.NAME AS NAME, E.PHONE AS PHONE, E.SSN AS SSN, Y.DEPTID AS DEPTID, D.DEPT AS DEPT, "
                             "Y.DEPTID || Y.OPN AS OPCODE, O.\"DESC\" AS DESCR, M.QTY AS MTDQTY, M.MINS AS MTDMINS, Y.QTY AS YTDQTY, "
                             "Y.MINS AS YTDMINS, S.STD AS STDIPH, M.EMPLID AS HASMONTH "
                             "FROM %1 AS Y INNER JOIN EMPLSTD AS S ON S.EMPLID = Y.EMPLID AND S.DEPTID = Y.DEPTID AND S.OPN = Y.OPN "
                             "INNER JOIN EMPLOYEES AS E ON E.EMPLID = S.EMPLID "
                             "INNER JOIN OPN AS O ON O.DEPTID = S.DEPTID AND O.OPN = S.OPN INNER JOIN DEPTS AS D ON D.DEPTID = O.DEPTID "
                             "LEFT JOIN %2 AS M ON M.EMPLID = Y.EMPLID AND M.DEPTID = Y.DEPTID AND M.OPN = Y.OPN "
                             "ORDER BY Y.EMPLID, Y.DEPTID, Y.OPN")
                  .arg(windowSql(true, ids.size()), windowSql(true, ids.size()));
    } else {
        sql = QStringLiteral("SELECT Y.DEPTID AS DEPTID, D.DEPT AS DEPT, Y.DEPTID || Y.OPN AS OPCODE, O.\"DESC\" AS DESCR, "
                             "M.QTY AS MTDQTY, M.MINS AS MTDMINS, Y.QTY AS YTDQTY, Y.MINS AS YTDMINS, S.STD AS STDIPH, M.DEPTID AS HASMONTH "
                             "FROM %1 AS Y INNER JOIN DEPTSTD AS S ON S.DEPTID = Y.DEPTID AND S.OPN = Y.OPN "
                             "INNER JOIN OPN AS O ON O.DEPTID = S.DEPTID AND O.OPN = S.OPN INNER JOIN DEPTS AS D ON D.DEPTID = O.DEPTID "
                             "LEFT JOIN %2 AS M ON M.DEPTID = Y.DEPTID AND M.OPN = Y.OPN "
                             "ORDER BY Y.DEPTID, Y.OPN")
                  .arg(windowSql(false, ids.size()), windowSql(false, ids.size()));
    }
    // The year window is bound first because its subquery fills %1, which comes before the month's
    // %2 in the text. Swapping these two calls would give the year subquery the month's dates.
    windowParams(w.yearStart);
    windowParams(w.monthStart);
    QList<AnalysisRow> out;
    for (const db::Row &r : db.query(sql, params)) {
        AnalysisRow a;
        if (employees) {
            a.emplId = r.text(QStringLiteral("EMPLID"));
            a.name = r.text(QStringLiteral("NAME"));
            a.phone = r.text(QStringLiteral("PHONE"));
            a.ssn = r.text(QStringLiteral("SSN"));
        }
        a.deptId = r.text(QStringLiteral("DEPTID"));
        a.dept = r.text(QStringLiteral("DEPT"));
        a.opCode = r.text(QStringLiteral("OPCODE"));
        a.descr = r.text(QStringLiteral("DESCR"));
        // Tells a month with no sums apart from a month whose sums are zero; figures() then leaves
        // the month quantity empty.
        a.hasMonth = !r.value(QStringLiteral("HASMONTH")).isNull();
        a.mtdQty = r.number(QStringLiteral("MTDQTY"));
        // TIME is summed in minutes, so dividing by 60 gives hours: 150 minutes is 2.5 hours.
        a.mtdHours = r.number(QStringLiteral("MTDMINS")) / 60.0;
        a.ytdQty = r.number(QStringLiteral("YTDQTY"));
        a.ytdHours = r.number(QStringLiteral("YTDMINS")) / 60.0;
        a.stdPerHour = r.number(QStringLiteral("STDIPH"));
        out << a;
    }
    return out;
}

} // namespace

QList<AnalysisRow> ProdAnalysisStore::employees(db::Database &db, const QStringList &emplIds, const AnalysisWindows &w)
{
    return analysis(db, true, emplIds, w);
}

QList<AnalysisRow> ProdAnalysisStore::equipment(db::Database &db, const QStringList &deptIds, const AnalysisWindows &w)
{
    return analysis(db, false, deptIds, w);
}

namespace {

// Returns the ENTRY column of each row, in the order the query sorts them.
QStringList entries(db::Database &db, const QString &sql)
{
    QStringList out;
    for (const db::Row &r : db.query(sql))
        out << r.text(QStringLiteral("ENTRY"));
    return out;
}

} // namespace

QStringList ProdAnalysisStore::employeeChoices(db::Database &db)
{
    return entries(db, QStringLiteral("SELECT EMPLID || '-' || NAME AS ENTRY FROM EMPLOYEES ORDER BY EMPLID"));
}

QStringList ProdAnalysisStore::departmentChoices(db::Database &db)
{
    return entries(db, QStringLiteral("SELECT DEPTID || '-' || DEPT AS ENTRY FROM DEPTS ORDER BY DEPTID"));
}

namespace {

db::FieldDef text(const char *name)
{
    return ResultTable::text(QString::fromLatin1(name));
}

// The figures both tables end with.
QList<db::FieldDef> figureColumns()
{
    QList<db::FieldDef> out;
    // These are the eleven figure columns, in the same order as the values figures() returns; the
    // two lists must stay aligned, with MTDSTD holding the month's quantity.
    for (const char *n : {"MTDSTD", "MTDHRS", "MTDIPH", "MTDAVG", "YTDSTD", "YTDHRS", "YTDIPH", "YTDAVG", "STDIPH", "STDAVG", "VAR"})
        out << ResultTable::number(QString::fromLatin1(n));
    return out;
}

const ResultTable &employeeTable()
{
    // Built once, on first use, and shared by createTables() and fill(), so both use the same
    // columns.
    static const ResultTable table(QStringLiteral("EmplProdAnalysis"),
                                   QList<db::FieldDef>{ResultTable::whole(QStringLiteral("SEQ")), text("EMPLID"), text("NAME"),
                                                       text("PHONE"), text("SSN"), text("DEPTID"), text("DEPT"), text("OPCODE"),
                                                       text("DESCR")}
                                       + figureColumns());
    return table;
}

const ResultTable &equipmentTable()
{
    static const ResultTable table(QStringLiteral("EquipProdAnalysis"),
                                   QList<db::FieldDef>{ResultTable::whole(QStringLiteral("SEQ")), text("DEPTID"), text("DEPT"),
                                                       text("OPCODE"), text("DESCR")}
                                       + figureColumns());
    return table;
}

QVariantList figures(const AnalysisRow &a)
{
    // A month without production leaves its quantity empty.
    const QVariant mtdQty = a.hasMonth ? QVariant(a.mtdQty) : QVariant();
    // Rates and the variance are whole numbers.
    auto whole = [](double v) { return QVariant(double(wholeValue(v))); };
    // Only the rates and the variance are rounded; the hours and averages keep their fractions.
    return {mtdQty, a.mtdHours, whole(a.mtdPerHour()), a.mtdAverage(), a.ytdQty, a.ytdHours, whole(a.ytdPerHour()), a.ytdAverage(),
            whole(a.stdPerHour), a.stdAverage(), whole(a.variance())};
}

} // namespace

void ProdAnalysisStore::createTables(db::Database &result)
{
    employeeTable().create(result);
    equipmentTable().create(result);
}

void ProdAnalysisStore::fill(db::Database &result, const QList<AnalysisRow> &employees, const QList<AnalysisRow> &equipment)
{
    // A single transaction covers both tables, and the commit at the end writes them together.
    db::Transaction t(result);
    int seq = 0;
    employeeTable().fill(result, employees, [&](const AnalysisRow &a) {
        return QVariantList{++seq, a.emplId, a.name, a.phone, a.ssn, a.deptId, a.dept, a.opCode, a.descr} + figures(a);
    });
    // Numbering starts again so that the second table also runs from 1 to n.
    seq = 0;
    equipmentTable().fill(result, equipment, [&](const AnalysisRow &a) {
        return QVariantList{++seq, a.deptId, a.dept, a.opCode, a.descr} + figures(a);
    });
    t.commit();
}

} // namespace dk::productivity
