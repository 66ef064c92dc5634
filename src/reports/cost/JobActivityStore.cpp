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
    return QStringLiteral("SELECT JOB, EMPLID, DATE, SUBSTR(LOGINTIME, 12, 5) AS START, SUBSTR(LOGOUTTIME, 12, 5) AS STOP, "
                          "ELAPSED, CODE, ORDERBY FROM JOB");
}

} // namespace dk::cost
