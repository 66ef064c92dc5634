#pragma once

#include "shop/cost/CostRule.h"
#include "shop/DateRange.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace dk::db { class Database; }

namespace dk::cost {

// One job's register data as the job cost and job status views show it.
struct JobHeader {
    QString job;
    QString acctName;
    QString desc;
    QString stockId;   // of the STOCK row ("" when the job's stock is no item)
    QString stockDesc;
    QDate start, proof, due;
    QVariant qty;
    QVariant estCost;
    int status = 0;  // 0 open, 1 closed
};

// One priced detail row of a job: labour of a department or material of a
// stock item, computed by the one cost rule.
struct JobCostRow {
    bool labour = true;
    QString job;
    QString key;                 // department id or stock id
    QString descr;               // department name or stock description
    std::optional<double> qty;   // material quantity (none on labour rows)
    int nonChargeableMinutes = 0;
    int chargeableMinutes = 0;
    double cost = 0;
    std::optional<double> pct;    // none for a stock item without a markup row
    std::optional<double> retail; // none when pct is none
};

// The footer of the rows shown: the sums of the rows themselves.
struct JobCostTotals {
    double qty = 0;
    int nonChargeableMinutes = 0;
    int chargeableMinutes = 0;
    double cost = 0;
    double retail = 0; // rows without a retail value add nothing
};

// The reads of the job cost view. Every figure comes from the cost rule
// (CostRule.h); this store only reads the register and puts the rule's
// groups into the order the view and the report show them.
class JobCostStore {
public:
    explicit JobCostStore(db::Database &db) : m_db(db) {}

    // Every job of the register, in job order.
    QStringList jobNumbers();
    // The job's register row; none when the register has no such job.
    std::optional<JobHeader> header(const QString &job);
    // The detail rows of one job (or of every job when job is empty) over
    // the range: per job, labour by department id, then material by
    // quantity (then stock id).
    QList<JobCostRow> detail(const QString &job, const shop::DateRange &range);

    static JobCostTotals totalsOf(const QList<JobCostRow> &rows);
    static CostScope scopeOf(const QString &job, const shop::DateRange &range);

    // The work table "Dravick" of the job cost view's result database, which
    // the job cost report reads: the detail rows in their order (SEQ), each
    // of KIND "Labor" or "Material".
    static void createReportTable(db::Database &result);
    static void fillReportTable(db::Database &result, const QList<JobCostRow> &rows);

private:
    db::Database &m_db;
};

// Minutes as "hh:mm", two-digit hours at least (text::hoursText at width 2).
QString hoursText(int minutes);

} // namespace dk::cost
