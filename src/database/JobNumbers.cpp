/*
 * Applies the eight-digit job-number rule to typed text and reads the register's job numbers;
 * checkedJobNumber is the only maker of a JobNumber.
 */
#include "JobNumbers.h"

#include "platform/db/Database.h"
#include "RecordKeys.h"

namespace dk {

bool isJobNumber(const QString &text)
{
    // Only text already in its stored form equals what the rule makes of it: "12" becomes
    // "00000012" and so fails here.
    return typedJobNumber(text) == text;
}

std::optional<QString> typedJobNumber(const QString &text)
{
    return keyOf(text, recordKey::Job.width);
}

CheckedJobNumber checkedJobNumber(const QString &text)
{
    if (const std::optional<QString> job = typedJobNumber(text))
        return {JobNumber(*job), Outcome::done()};
    return {std::nullopt, Outcome::refused(QStringLiteral("\"%1\" is not a job number (at most eight digits).").arg(text.trimmed()))};
}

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
