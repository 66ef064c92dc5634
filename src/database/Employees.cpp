/*
 * Reads employees for the pickers: every id, trimmed, in id order, and one employee's name, phone
 * and SSN by id.
 */
#include "Employees.h"

#include "platform/db/Database.h"

namespace dk {

QStringList employeeIds(db::Database &db)
{
    QStringList ids;
    // Returning true keeps forEach going over every row.
    db.forEach(QStringLiteral("SELECT EMPLID FROM EMPLOYEES ORDER BY EMPLID"), {}, [&](const db::Row &r) {
        ids << r.text(QStringLiteral("EMPLID")).trimmed();
        return true;
    });
    return ids;
}

std::optional<EmployeeCard> employeeCard(db::Database &db, const QString &emplId)
{
    // The id is matched exactly as given; stored text comes back untrimmed.
    const auto r = db.first(QStringLiteral("SELECT NAME, PHONE, SSN FROM EMPLOYEES WHERE EMPLID = ?"), {emplId});
    if (!r)
        return std::nullopt;
    return EmployeeCard{r->text(QStringLiteral("NAME")), r->text(QStringLiteral("PHONE")), r->text(QStringLiteral("SSN"))};
}

} // namespace dk
