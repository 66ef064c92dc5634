#pragma once

#include "platform/db/Database.h"
#include "platform/db/Row.h"
#include "platform/money/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The one cost rule of the program. Every cost figure (job cost, integrated
// invoicing and posting, work-in-process cost, shift value) is computed here:
// - hours come from a labour line's elapsed text "hh:mm" (read by
//   text::storedMinutes), summed in whole minutes; stock rates stored as
//   text are read by text::leadingNumber;
// - labour lines are the rows of JOB that are not half of a material
//   booking (ORDERBY empty or 0);
// - a labour line takes part when its operation code (CODE) is an operation
//   of OPN (department id followed by operation number); break codes and
//   other codes take part in no labour figure;
// - a line is chargeable when its operation's percent is above 0; its cost
//   is its hours at its own department's cost per hour times the percent;
//   non-chargeable lines cost nothing;
// - each material transaction of MODA is priced on its own by the stock
//   item's three rates and carton breaks (identical bookings stay two);
// - a job's material is the transactions that are its own: those of an
//   archived job of the same number are not (ownTransactionSql);
// - retail is cost times (1 + markup / 100): the department's markup for
//   labour, the stock item's STOCKMARKUP row for material (none: no retail);
// - a group (one row of a report or view) is priced from its lines
//   unrounded, then its cost and retail are rounded to whole cents once;
// - totals are the sums of the rounded rows, added in whole cents, so every
//   total equals the sum of the rows as they are shown or printed.
namespace dk::cost {

// The condition, in SQL over the MODA row named moda (a table name or an
// alias), that a transaction is its live job's own. A job number comes back
// once its job is archived (the archive keeps one row per number), and the
// archived job's transactions stay in MODA: the shift, time clock and
// productivity figures read them by their days, and the DOS day files hold
// them too. A transaction is an archived job's when the archived lines of
// its number (JOBDETLARCH) hold the line that stands for it: the same day,
// employee and minute of its start, and its code (a labour line's
// operation; a material booking's stock line). Of identical transactions
// the first ones are the archived job's, as many as the archive holds such
// lines. Both stores keep these values (the DOS files to the minute), so the
// rule holds for an archive of any age and after a load from the DOS files.
QString ownTransactionSql(const QString &moda);

// A stock item's pricing values.
struct StockPricing {
    double thousPerCtn = 0; // thousands of sheets per carton
    double rate1 = 0, rate2 = 0, rate3 = 0; // cost per thousand sheets
    double ind2 = 0, ind3 = 0; // cartons from which rates two and three apply
};

// The pricing values of a stock item as a query reads them: columns
// THOUSPERCTN, R1, R2, R3 (texts, their leading numbers), I2 and I3.
StockPricing stockPricingOf(const db::Row &r);

// The cost of a quantity of one stock item: rate one below ind2 cartons, rate
// two below ind3 cartons, rate three from then on; cost = rate * qty / 1000.
double materialCost(const StockPricing &p, double qty);
// The value of one material transaction as a row shows it (whole cents).
double materialValue(const StockPricing &p, double qty);
// Chargeable: an operation whose percent is above 0 (a Null percent is not).
bool isChargeable(std::optional<double> percent);
// The cost of minutes of work on an operation of a department.
double labourCost(int minutes, double costPerHour, std::optional<double> percent);
// The value of one labour transaction as a row shows it (whole cents).
double labourValue(int minutes, double costPerHour, std::optional<double> percent);
double retail(double cost, double markupPercent);

// Money is rounded and added by the cent rule the printed reports use too:
// an amount in whole cents, halves away from zero (12.345 is 1235); an
// amount as a row shows it (612.625 is 612.63); a total of shown amounts
// added in whole cents.
using money::centsOf;
using money::roundedCents;
using MoneyTotal = money::ShownTotal;

// Which bookings take part. Empty fields do not limit.
struct CostScope {
    QString job;                  // one job
    QString jobFrom, jobTo;       // a job range, both ends included (8 digits)
    std::optional<QDate> from, to; // a date range, both days included whole
    bool openJobsOnly = false;    // jobs whose JOBLOG status is open
    bool closedJobsOnly = false;  // jobs whose JOBLOG status is closed
    QString employee;             // one employee's bookings
};

// Labour of one job and department. Cost and retail are the row's, rounded
// to whole cents.
struct LabourGroup {
    QString job;
    QString deptId;
    QString dept;
    int nonChargeableMinutes = 0;
    int chargeableMinutes = 0;
    double cost = 0;
    double markup = 0;
    double retail = 0;
    // The cost of a chargeable hour of the group (cost / chargeable hours).
    double costPerHour() const;
};

// Material of one job and stock item. Cost and retail are the row's, rounded
// to whole cents.
struct MaterialGroup {
    QString job;
    QString stockId;
    QString desc;
    double qty = 0;
    double cost = 0;
    std::optional<double> markup; // none when the item has no STOCKMARKUP row
    std::optional<double> retail;
    StockPricing pricing;
    int transactions = 0;
};

// The sums of rounded rows (whole cents).
struct CostTotals {
    double qty = 0;
    int nonChargeableMinutes = 0;
    int chargeableMinutes = 0;
    double labourCost = 0;
    double labourRetail = 0;
    double materialCost = 0;
    double materialRetail = 0; // items without a markup add nothing
    double cost() const { return roundedCents(labourCost + materialCost); }
    double retail() const { return roundedCents(labourRetail + materialRetail); }
};

// Labour per job and department, ordered by job then department id.
QList<LabourGroup> labourByDepartment(db::Database &db, const CostScope &scope);
// Material per job and stock item, ordered by job then stock id. Only
// transactions with a quantity whose material code is a STOCK item count.
QList<MaterialGroup> materialByStock(db::Database &db, const CostScope &scope);
CostTotals totalsOf(const QList<LabourGroup> &labour, const QList<MaterialGroup> &material);

// A job's cost: its groups and their totals.
struct JobCost {
    QList<LabourGroup> labour;
    QList<MaterialGroup> material;
    CostTotals totals;
};
JobCost jobCost(db::Database &db, const CostScope &scope);

// Cost and retail per job, for views that list many jobs (work in process):
// the sums of the job's rounded rows.
struct JobCostSum {
    QString job;
    double labourCost = 0, labourRetail = 0;
    double materialCost = 0, materialRetail = 0;
    int chargeableMinutes = 0, nonChargeableMinutes = 0;
};
QList<JobCostSum> costPerJob(db::Database &db, const CostScope &scope);

} // namespace dk::cost
