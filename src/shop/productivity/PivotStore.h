#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace dk::db { class Database; }

namespace dk::productivity {

// The measures of the pivot, in this order: "Charged", "Logged",
// "Attended", "Unattended" (the hours CHG, LOGGED, ATTEND and UNATTEND).
enum PivotMeasure { Charged, Logged, Attended, Unattended, MeasureCount };
QStringList pivotMeasureCaptions();

// The dimension fields by caption: "Department", "Operation", "Employee",
// "Job No", "Year", "Quarter", "Month", "Client".
QStringList pivotFieldCaptions();

// Labour entries summed by the members of some dimension fields.
struct PivotFacts {
    QStringList fields;                          // captions, in key order
    QList<QStringList> keys;                     // one member text per field
    QList<std::array<double, MeasureCount>> values;
    bool isEmpty() const { return keys.isEmpty(); }
};

// The labour entries of MODA as the pivot reads them. An entry counts when
// its employee is in EMPLOYEES, its job in JOBLOG and its code is an
// operation of OPN (with its department). Per entry: LOGGED its hours;
// CHG the hours times the operation's percent / 100, or 0 under the lunch,
// break, start-shift and end-shift codes; TIMEIN and TIMEOUT the times of
// day in hours; ATTEND the time between them, an end before the start
// being on the next day; UNATTEND the employee's daily hours less ATTEND,
// never below 0.
class PivotStore {
public:
    // Sums of the entries per member combination of the given fields; the
    // four break codes are bound values. `only` keeps the entries whose
    // field (a page field) has the given member, a bound value too.
    static PivotFacts load(db::Database &db, const QStringList &fields, const QStringList &breakCodes,
                           const QHash<QString, QString> &only = {});
    // The members a page field offers, in order.
    static QStringList members(db::Database &db, const QString &field);
    static bool hasEntries(db::Database &db);
};

} // namespace dk::productivity
