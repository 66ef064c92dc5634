#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace dk {

namespace db { class Database; }

// What the employee pickers show of an employee, as stored.
struct EmployeeCard {
    QString name;
    QString phone;
    QString ssn;
};

// Every employee id (EMPLOYEES), trimmed, in id order: the list the employee
// pickers offer.
QStringList employeeIds(db::Database &db);
// The employee with that id; none when there is no such employee.
std::optional<EmployeeCard> employeeCard(db::Database &db, const QString &emplId);

} // namespace dk
