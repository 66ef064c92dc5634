#pragma once

#include "platform/db/Row.h"
#include "shop/DateRange.h"

#include <QList>
#include <QString>
#include <optional>

namespace dk::db { class Database; }

namespace dk::productivity {

// What the departmental production is asked for: a department id or "*"
// for all, an operation number or "*" for all of the department's, and
// the dates.
struct ProductionChoice {
    QString dept = QStringLiteral("*");
    QString opn = QStringLiteral("*");
    shop::DateRange range;
    QDate today; // the day an open range stands for when nothing is booked
};

// One row of the departmental production: a key row (grp 1: the hours
// logged on the department or operation against the hours it had) or an
// employee row under it (grp 2: the employee's hours on the key and the
// chargeable part of them).
struct ProductionRow {
    QString deptId;       // the key: department id, or the operation code
    QString dept;         // the department's name, or name "-" operation
    int grp = 1;
    QString emplId;
    QString name;
    qint64 totalMinutes = 0;
    int days = 0;         // key rows: days in the range, both ends counted
    double chargeHours = 0; // key rows: available hours; employee rows: chargeable hours
    double variance = 0;
    double totalHours() const { return totalMinutes / 60.0; }
};

// The departmental production over MODA, OPN, DEPTS and EMPLOYEES (the
// main tables or their links in a result database). A transaction counts
// when its code is an operation of OPN, its date is in the range and its
// code matches the choice; an employee missing from EMPLOYEES counts in the
// key row only. Keys come in id order, each followed by its employees.
class ProductionStore {
public:
    static QList<ProductionRow> compute(db::Database &db, const ProductionChoice &choice);

    // The work table "Production" of the result database, which the grid
    // and the report "Production.rpt" read.
    static void createTable(db::Database &result);
    static void fill(db::Database &result, const QList<ProductionRow> &rows);

    // The pickers' lists, in order: the department ids (field DEPTID) and a
    // department's operation numbers (field OPN).
    static db::Rows departmentIds(db::Database &db);
    static db::Rows operationNumbers(db::Database &db, const QString &deptId);
    // A department's name and an operation's description; none when not on file.
    static std::optional<QString> departmentName(db::Database &db, const QString &deptId);
    static std::optional<QString> operationName(db::Database &db, const QString &deptId, const QString &opn);
};

} // namespace dk::productivity
