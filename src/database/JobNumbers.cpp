#include "JobNumbers.h"

#include "platform/db/Database.h"

namespace dk {

QStringList jobNumbers(db::Database &db)
{
    QStringList jobs;
    db.forEach(QStringLiteral("SELECT JOB FROM JOBLOG ORDER BY JOB"), {}, [&](const db::Row &r) {
        jobs << r.text(QStringLiteral("JOB")).trimmed();
        return true;
    });
    return jobs;
}

} // namespace dk
