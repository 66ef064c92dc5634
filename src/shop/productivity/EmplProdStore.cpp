/*
 * Builds the statements of the employee production grid and of the EmplProd report query. gridSql
 * appends its bound values to *params in placeholder order, so the caller must run the statement
 * with that same list. defineReportQuery stores the report query in the result database only when
 * its text differs.
 */
#include "EmplProdStore.h"

#include "platform/db/Database.h"

namespace dk::productivity {

QString EmplProdStore::gridSql(const QString &emplId, const shop::DateRange &range, QVariantList *params)
{
    // The employee id goes into params first because its placeholder comes first. For example,
    // days of 120 and 90 minutes read CUMMIN 120, then 210.
    QString where = QStringLiteral("WHERE EMPL_SUMMARY.EMPLNO = ?");
    *params << emplId;
    const QString dates = shop::dateRangeSql(QStringLiteral("EMPL_SUMMARY.DATE"), range, params);
    // When dateRangeSql gives no condition, only the employee filter applies.
    if (!dates.isEmpty())
        where += QStringLiteral(" AND ") + dates;
    // The running total is part of each row, so it reads the same however
    // the grid is scrolled or repainted, and it starts again with every query.
    return QStringLiteral("SELECT EMPLNO, DATE, MIN, SUM(MIN) OVER (ORDER BY EMPLNO, DATE ROWS UNBOUNDED PRECEDING) AS CUMMIN "
                          "FROM (SELECT EMPL_SUMMARY.EMPLNO AS EMPLNO, EMPL_SUMMARY.DATE AS DATE, SUM(EMPL_SUMMARY.MINUTES) AS MIN "
                          "FROM EMPL_SUMMARY %1 GROUP BY EMPL_SUMMARY.EMPLNO, EMPL_SUMMARY.DATE HAVING SUM(EMPL_SUMMARY.MINUTES) > 0) AS D "
                          "ORDER BY EMPLNO, DATE")
        .arg(where);
}

QString EmplProdStore::reportQuerySql()
{
    return QStringLiteral("SELECT S.EMPLNO AS EMPLNO, E.NAME AS NAME, S.DATE AS DATE, SUM(S.MINUTES) AS MIN "
                          "FROM EMPL_SUMMARY AS S LEFT JOIN EMPLOYEES AS E ON E.EMPLID = S.EMPLNO "
                          "GROUP BY S.EMPLNO, E.NAME, S.DATE HAVING SUM(S.MINUTES) > 0");
}

void EmplProdStore::defineReportQuery(db::Database &result)
{
    // Unchanged text leaves the stored query untouched instead of defining it again on every call.
    if (result.querySql(QStringLiteral("EmplProd")) != reportQuerySql())
        result.defineQuery(QStringLiteral("EmplProd"), reportQuerySql());
}


} // namespace dk::productivity
