#include "JobActivityStore.h"

#include "platform/db/Database.h"

namespace dk::cost {

QStringList JobActivityStore::jobNumbers(db::Database &db)
{
    QStringList jobs;
    db.forEach(QStringLiteral("SELECT JOB FROM JOBLOG ORDER BY JOB"), {}, [&](const db::Row &r) {
        jobs << r.text(QStringLiteral("JOB"));
        return true;
    });
    return jobs;
}

QString JobActivityStore::headerSql()
{
    return QStringLiteral("SELECT JOBLOG.JOB AS JOB, JOBLOG.ACCTNAME AS ACCTNAME, JOBLOG.\"DESC\" AS DSCR, "
                          "COALESCE(STOCK.STOCKID, '') || ' - ' || COALESCE(STOCK.\"DESC\", '') AS STOCK, "
                          "JOBLOG.STARTDATE AS STARTDATE, JOBLOG.PROOFDATE AS PROOFDATE, JOBLOG.DUEDATE AS DUEDATE, "
                          "JOBLOG.QTY AS QTY, JOBLOG.ESTCOST AS ESTCOST "
                          "FROM JOBLOG LEFT JOIN STOCK ON JOBLOG.STOCKNO = STOCK.STOCKID WHERE JOBLOG.JOB = ?");
}

QString JobActivityStore::linesSql()
{
    // By time of day: a material booking keeps its whole moment in LOGINTIME,
    // a labour line only the time.
    return QStringLiteral("SELECT * FROM JOB WHERE JOB = ? ORDER BY DATE, SUBSTR(LOGINTIME, 12), ORDERBY");
}

QString JobActivityStore::activitySql()
{
    // Times of day are stored "1899-12-30 hh:mm:ss"; the report shows hh:mm.
    return QStringLiteral("SELECT JOB, EMPLID, DATE, SUBSTR(LOGINTIME, 12, 5) AS START, SUBSTR(LOGOUTTIME, 12, 5) AS STOP, "
                          "ELAPSED, CODE, ORDERBY FROM JOB");
}

} // namespace dk::cost
