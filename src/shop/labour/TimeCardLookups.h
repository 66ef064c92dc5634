#pragma once

#include "platform/db/Row.h"

#include <QString>
#include <optional>

namespace dk::db { class Database; }

namespace dk::labour {

// What the time card's pickers list and what a code typed in them stands
// for. No widgets: the time card and the tests call it alike.
class TimeCardLookups {
public:
    explicit TimeCardLookups(db::Database &db) : m_db(db) {}

    // The pickers' lists, in key order (the employee picker fills its own).
    db::Rows operations();  // DEPTID, OPN
    db::Rows breakCodes();  // OPCODE, in break-code order
    db::Rows stockItems();  // STOCKID

    struct Job {
        QString desc;
        qint64 qty = 0;
    };
    std::optional<QString> employeeName(const QString &emplId);
    std::optional<Job> job(const QString &job);
    // "department\noperation" of an operation code (department id and number).
    std::optional<QString> operation(const QString &code);
    // The number of the break code (1 to 5).
    std::optional<qint64> breakCode(const QString &code);
    std::optional<QString> stockDesc(const QString &stockId);

private:
    db::Database &m_db;
};

} // namespace dk::labour
