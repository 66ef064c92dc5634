#pragma once

#include <QString>
#include <optional>

namespace dk::db { class Database; }

namespace dk::masterdata {

// The operations' own storage beside their OPN rows: the standard (units
// per hour) of each department's operation in DEPTSTD, and the department
// list the operations view browses. Throws db::DbError.
class OpsStore {
public:
    explicit OpsStore(db::Database &db) : m_db(db) {}

    // The statement of the departments the operations view steps through.
    static QString departmentsSql();

    std::optional<double> standard(const QString &deptId, const QString &opn) const;
    // Sets the standard, adding its row when there is none.
    void writeStandard(const QString &deptId, const QString &opn, double std);

private:
    db::Database &m_db;
};

} // namespace dk::masterdata
