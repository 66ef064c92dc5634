#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace dk::db { class Database; }

namespace dk::productivity {

// One row of the production analysis: an operation of an employee (or of a
// department, the "equipment"), with the quantities and hours produced this
// month and this year against the standard rate.
struct AnalysisRow {
    QString emplId, name, phone, ssn; // employees only
    QString deptId, dept, opCode, descr;
    bool hasMonth = false;
    double mtdQty = 0, mtdHours = 0;
    double ytdQty = 0, ytdHours = 0;
    double stdPerHour = 0;
    // Quantity per hour, hours per unit and the variance of the year's rate
    // from the standard in percent; a zero divisor gives 0.
    double mtdPerHour() const;
    double mtdAverage() const;
    double ytdPerHour() const;
    double ytdAverage() const;
    double stdAverage() const;
    double variance() const;
};

// The month-to-date and year-to-date windows: from the first of the month
// (of the year) at 00:00 to now, both ends included.
struct AnalysisWindows {
    QDateTime monthStart, yearStart, now;
    static AnalysisWindows at(const QDateTime &now);
};

// The production analysis over EMPLSTDDETL / DEPTSTDDETL with their
// standards EMPLSTD / DEPTSTD, and EMPLOYEES, OPN and DEPTS. A row needs a
// standard for its operation, the operation, its department (and the
// employee); the ids are bound values.
class ProdAnalysisStore {
public:
    static QList<AnalysisRow> employees(db::Database &db, const QStringList &emplIds, const AnalysisWindows &w);
    static QList<AnalysisRow> equipment(db::Database &db, const QStringList &deptIds, const AnalysisWindows &w);

    // The entries of the two lists to tick, in id order: "01-Ada Brandt"
    // for the employees, "01-Bindery" for the departments.
    static QStringList employeeChoices(db::Database &db);
    static QStringList departmentChoices(db::Database &db);

    // The work tables "EmplProdAnalysis" and "EquipProdAnalysis" the grids
    // and the two reports read.
    static void createTables(db::Database &result);
    static void fill(db::Database &result, const QList<AnalysisRow> &employees, const QList<AnalysisRow> &equipment);
};

} // namespace dk::productivity
