#include "JobActivityStore.h"

namespace dk::cost {

QString JobActivityStore::linesSql()
{
    // By time of day: a material booking keeps its whole moment in LOGINTIME,
    // a labour line only the time.
    return QStringLiteral("SELECT * FROM JOB WHERE JOB = ? ORDER BY DATE, SUBSTR(LOGINTIME, 12), ORDERBY");
}

QString JobActivityStore::activitySql()
{
    // Times of day are stored "1899-12-30 hh:mm:ss"; the report shows hh:mm.
    // A material booking is its stock line (ORDERBY 1) and the quantity line
    // right after it (ORDERBY 2): the stock line carries both, and the
    // quantity line that follows one goes (one without its stock line stays,
    // with its quantity).
    return QStringLiteral(
        "SELECT J.JOB AS JOB, J.EMPLID AS EMPLID, J.DATE AS DATE, SUBSTR(J.LOGINTIME, 12, 5) AS START, "
        "CASE WHEN COALESCE(J.ORDERBY, 0) = 0 THEN SUBSTR(J.LOGOUTTIME, 12, 5) END AS STOP, "
        "CASE WHEN COALESCE(J.ORDERBY, 0) = 0 THEN J.ELAPSED END AS ELAPSED, "
        "CASE WHEN COALESCE(J.ORDERBY, 0) = 0 THEN J.CODE END AS CODE, "
        "CASE WHEN J.ORDERBY = 1 THEN J.CODE END AS STOCK, "
        "CASE WHEN J.ORDERBY = 1 THEN (SELECT Q.CODE FROM JOB Q WHERE Q.JOB = J.JOB AND Q.ORDERBY = 2 "
        "AND Q.ID = (SELECT MIN(N.ID) FROM JOB N WHERE N.JOB = J.JOB AND N.ID > J.ID)) "
        "WHEN J.ORDERBY = 2 THEN J.CODE END AS QTY, "
        "COALESCE(J.ORDERBY, 0) AS ORDERBY "
        "FROM JOB J WHERE COALESCE(J.ORDERBY, 0) <> 2 "
        "OR NOT EXISTS (SELECT 1 FROM JOB P WHERE P.JOB = J.JOB AND P.ORDERBY = 1 "
        "AND P.ID = (SELECT MAX(B.ID) FROM JOB B WHERE B.JOB = J.JOB AND B.ID < J.ID))");
}

} // namespace dk::cost
