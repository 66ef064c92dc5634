#pragma once

#include "platform/db/Database.h"
#include "shop/DateRange.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

// What the shift screens read of the terminal transactions (MODA): the
// summary of an employee's days and the entries and figures of one day.
// Hours are kept in whole minutes; values follow the program's cost rule.
namespace dk::shift {

// One employee's day in the summary shift. Only transactions booked under an
// operation of a department, by an employee on file, count.
struct SummaryRow {
    QDate date;
    QString emplId;
    QString name;
    QString phone;
    QString ssn;
    std::optional<double> availHours; // the employee's daily hours
    int chargeableMinutes = 0;
    int loggedMinutes = 0;
    int lunchMinutes = 0; // entries under the lunch code (when asked for)
    int breakMinutes = 0; // entries under the break code: carried, deducted from nothing
    int timeIn = 0;  // earliest start, minutes after midnight
    int timeOut = 0; // latest stop; past 24:00 when work ran over midnight
    int attendedMinutes() const { return timeOut - timeIn; }
    // Available less attended, never below 0 and never above what was available.
    int unattendedMinutes() const;
    int availMinutes() const;
    // The time clock's pay: attended less lunch; regular time up to the
    // daily hours (all of it when they are not on file), the rest overtime.
    int payableMinutes() const { return attendedMinutes() - lunchMinutes; }
    int regularMinutes() const;
    int overtimeMinutes() const;
};

struct SummaryTotals {
    qint64 avail = 0, chargeable = 0, logged = 0, attended = 0, unattended = 0;
};

// The summary rows of one employee (all employees when empty) over a range
// of whole days (an open end sets no limit), ordered by date then employee.
// With a lunch and a break code the rows also hold the time booked under
// them (the time clock).
QList<SummaryRow> summaryShift(db::Database &db, const QString &emplId, const shop::DateRange &range,
                               const QString &lunchCode = {}, const QString &breakCode = {});
SummaryTotals totalsOf(const QList<SummaryRow> &rows);

// One transaction of an employee's day, as the shift grid lists it.
struct ShiftEntry {
    bool material = false;
    QDate date;
    QString emplId;
    QString timeIn;  // "hh:mm"
    QString timeOut;
    QString job;
    QString deptId;
    std::optional<double> percent;
    QString code;    // operation code, or stock id
    QString desc;    // "Dept-Operation", or the stock description
    std::optional<double> qty; // material only
    QString elapsed;
    int minutes = 0;
    double value = 0; // priced by the cost rule, in whole cents as the row shows it
};

// Every labour entry (a transaction under an operation code) and material
// entry (a transaction under a stock id) of one employee's day, in the order
// of their start; identical transactions stay two.
QList<ShiftEntry> shiftEntries(db::Database &db, const QString &emplId, const QDate &day);

// The figures of one employee's day.
struct ShiftFigures {
    int transactions = 0; // every transaction of the employee's day
    double totalQty = 0;
    double totalValue = 0;
    int chargeableMinutes = 0;
    int nonChargeableMinutes = 0;
    int loggedMinutes = 0;
    int lunchMinutes = 0;
    int firstIn = -1; // minutes after midnight; -1 without a labour entry
    int lastOut = -1;
    int attendedMinutes = 0;
    int unaccountedMinutes = 0;
    double shiftHours = 8;
    int notLoggedMinutes = 0;
    std::array<double, 4> efficiency{}; // T, P, NP, NC

    // The footer texts.
    QString qtyText() const;        // "5,000.000"; "0" for a day without transactions
    QString valueText() const;      // "$250.00"
    QString chargeableText() const; // "07:45"
    QString loggedText() const;
    QString attendedText() const;   // "07:00-15:30"
    QString unaccountedText() const;
    QString notLoggedText() const;  // "08:00-08:15=None"
    QString efficiencyText() const; // "100%, 97%, 3%, 0%"
};

// The figures of a day from its entries and the database; lunchCode is the
// first break code.
ShiftFigures shiftFigures(db::Database &db, const QString &emplId, const QDate &day, const QList<ShiftEntry> &entries,
                          const QString &lunchCode);

// The four definitions of the efficiency ratios, one a line.
QString efficiencyDefinitions();

// Every employee's name by id.
QMap<QString, QString> employeeNames(db::Database &db);

} // namespace dk::shift
