/*
 * Prices the work booked on jobs from the shop's database: labour minutes at each department's
 * hourly cost, and material quantities at the stock's price breaks, each group rounded to cents
 * and then totalled for a scope or per job. A CostScope becomes one WHERE clause through filterOf.
 * labourByDepartment and materialByStock each run a single query ordered by job and then
 * department or stock, and fold runs of consecutive rows into groups. totalsOf adds the groups up.
 * jobCost and costPerJob call these in turn, so the folding depends on each query's ORDER BY.
 */
#include "CostRule.h"

#include "shop/DateRange.h"

#include "platform/db/Row.h"
#include "platform/text/HoursMinutes.h"
#include "platform/text/Numbers.h"

#include <QMap>

#include <cmath>
#include <utility>

namespace dk::cost {

using namespace db;

namespace {

// The conditions and bound values of a scope over a table with JOB and DATE.
struct Filter {
    QString where;
    QVariantList params;
};

Filter filterOf(const CostScope &s, const QString &table)
{
    QStringList terms;
    Filter f;
    // Each term's values are appended to f.params in the same order as its placeholders. Terms
    // must therefore be added in the order they are joined, including the date term, whose values
    // dateRangeSql appends. For example, job "J1" and employee "E2" on table JOB give " WHERE
    // JOB.JOB = ? AND JOB.EMPLID = ?" with params [J1, E2].
    if (!s.job.isEmpty()) {
        terms << table + QStringLiteral(".JOB = ?");
        f.params << s.job;
    }
    if (!s.jobFrom.isEmpty()) {
        terms << table + QStringLiteral(".JOB >= ?");
        f.params << s.jobFrom;
    }
    if (!s.jobTo.isEmpty()) {
        terms << table + QStringLiteral(".JOB <= ?");
        f.params << s.jobTo;
    }
    // Whole days: a booking on the last day counts whatever its time of day.
    const QString days = shop::dateRangeSql(table + QStringLiteral(".DATE"), {s.from.value_or(QDate()), s.to.value_or(QDate())}, &f.params);
    if (!days.isEmpty())
        terms << days;
    if (!s.employee.isEmpty()) {
        terms << table + QStringLiteral(".EMPLID = ?");
        f.params << s.employee;
    }
    // The status terms are joined with AND like the rest, so setting both flags adds both
    // subqueries.
    if (s.openJobsOnly)
        terms << table + QStringLiteral(".JOB IN (SELECT JOBLOG.JOB FROM JOBLOG WHERE JOBLOG.STATUS = 0)");
    if (s.closedJobsOnly)
        terms << table + QStringLiteral(".JOB IN (SELECT JOBLOG.JOB FROM JOBLOG WHERE JOBLOG.STATUS = 1)");
    if (!terms.isEmpty())
        f.where = QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    return f;
}

// A NULL column gives nullopt rather than 0. This lets isChargeable tell an operation with no
// percent from one with a zero percent.
std::optional<double> optionalNumber(const Row &r, const QString &name)
{
    if (r.isNull(name))
        return std::nullopt;
    return r.number(name);
}

} // namespace

// The condition holds when no archived line matches the booking. It also holds when fewer archived
// lines match than there are transactions of the same booking and code up to this one by ID.
// Example: MODA rows 5 and 7 are identical and one archived line matches. Row 5 counts 1, and 1 <
// 1 fails, so it is dropped. Row 7 counts 2, and 1 < 2 holds, so it is kept. Each archived line
// thus cancels the earliest matching transaction.
QString ownTransactionSql(const QString &moda)
{
    // An archived line (A) or another transaction (T) of the same job, day,
    // employee and starting minute (times of day are stored
    // "1899-12-30 hh:mm:ss", a material booking's with its day).
    const auto sameBooking = [&](const QString &t) {
        // Characters 1 to 10 are the day. Characters 12 to 16 are the hh:mm of the stored time.
        return QStringLiteral("%1.JOB = %2.JOB AND SUBSTR(%1.\"DATE\", 1, 10) = SUBSTR(%2.\"DATE\", 1, 10) "
                              "AND %1.EMPLID = %2.EMPLID AND SUBSTR(%1.LOGINTIME, 12, 5) = SUBSTR(%2.LOGINTIME, 12, 5)")
            .arg(t, moda);
    };
    // The code of a transaction: its stock id when it books a quantity, else
    // its operation.
    const auto code = [](const QString &t) { return QStringLiteral("CASE WHEN %1.QTY IS NULL THEN %1.OPCODE ELSE %1.MATLCODE END").arg(t); };
    // The archived line that stands for it: a labour line (ORDERBY empty or
    // 0) for a labour transaction, the stock line (ORDERBY 1) of a material
    // booking for a material one.
    const QString archivedLine = QStringLiteral("FROM JOBDETLARCH A WHERE %1 AND COALESCE(A.ORDERBY, 0) = CASE WHEN %2.QTY IS NULL THEN 0 ELSE 1 END "
                                                "AND A.CODE = %3")
                                     .arg(sameBooking(QStringLiteral("A")), moda, code(moda));
    return QStringLiteral("(NOT EXISTS (SELECT 1 %1) OR (SELECT COUNT(*) %1) < (SELECT COUNT(*) FROM MODA T WHERE %2 AND %3 = %4 AND T.ID <= %5.ID))")
        .arg(archivedLine, sameBooking(QStringLiteral("T")), code(QStringLiteral("T")), code(moda), moda);
}

// The rate columns are read as text and reduced to their leading number. The break indicators are
// read as numbers.
StockPricing stockPricingOf(const Row &r)
{
    StockPricing p;
    p.thousPerCtn = text::leadingNumber(r.text(QStringLiteral("THOUSPERCTN")));
    p.rate1 = text::leadingNumber(r.text(QStringLiteral("R1")));
    p.rate2 = text::leadingNumber(r.text(QStringLiteral("R2")));
    p.rate3 = text::leadingNumber(r.text(QStringLiteral("R3")));
    p.ind2 = r.number(QStringLiteral("I2"));
    p.ind3 = r.number(QStringLiteral("I3"));
    return p;
}

// The rates are per thousand units, and each break is the indicator times thousPerCtn thousands.
// Example: thousPerCtn 2 with I2 5 and I3 10 gives breaks of 10000 and 20000. A quantity of 15000
// at rate2 = 40 then costs 40 * 15000 / 1000 = 600. The whole quantity is priced at the single
// rate it falls under, not tier by tier.
double materialCost(const StockPricing &p, double qty)
{
    const double break2 = p.ind2 * p.thousPerCtn * 1000;
    const double break3 = p.ind3 * p.thousPerCtn * 1000;
    const double rate = qty < break2 ? p.rate1 : (qty < break3 ? p.rate2 : p.rate3);
    return rate * qty / 1000;
}

double materialValue(const StockPricing &p, double qty)
{
    return roundedCents(materialCost(p, qty));
}

// A missing percent, a zero percent and a negative percent all count as not chargeable.
bool isChargeable(std::optional<double> percent)
{
    return percent && *percent > 0;
}

// Example: 90 minutes at 40 an hour with 50 percent gives 1.5 * 40 * 50 / 100 = 30.
double labourCost(int minutes, double costPerHour, std::optional<double> percent)
{
    if (!isChargeable(percent))
        return 0;
    return minutes / 60.0 * costPerHour * *percent / 100;
}

double labourValue(int minutes, double costPerHour, std::optional<double> percent)
{
    return roundedCents(labourCost(minutes, costPerHour, percent));
}

// Example: a cost of 100 with a 25 percent markup gives 125.
double retail(double cost, double markupPercent)
{
    return cost * (1 + markupPercent / 100);
}

// With no chargeable minutes this returns 0 rather than dividing by zero.
double LabourGroup::costPerHour() const
{
    return chargeableMinutes > 0 ? cost / (chargeableMinutes / 60.0) : 0;
}

QList<LabourGroup> labourByDepartment(Database &db, const CostScope &scope)
{
    // Minutes per job and operation code first, then the operations: the
    // labour lines are read once through the job or date index.
    const Filter f = filterOf(scope, QStringLiteral("JOB"));
    // Labour lines only: the two rows of a material booking (ORDERBY 1 and 2)
    // carry a stock id and a quantity in CODE, which must never pass for an
    // operation code.
    const QString where = (f.where.isEmpty() ? QStringLiteral(" WHERE ") : f.where + QStringLiteral(" AND "))
        + QStringLiteral("COALESCE(JOB.ORDERBY, 0) = 0");
    // The inner query sums minutes per job and line code. The code must equal DEPTID concatenated
    // with OPN to join, so a code with no operation drops out. The ORDER BY keeps each job's rows
    // of one department together, which lets several operation codes of that department fold into
    // one group.
    const QString sql = QStringLiteral(
                            "SELECT L.JOB AS JOB, OPN.DEPTID AS DEPTID, DEPTS.DEPT AS DEPT, DEPTS.CostPerHour AS CPH, "
                            "DEPTS.PercentMarkup AS MARKUP, OPN.PERCENT AS PCT, L.MINUTES AS MINUTES "
                            "FROM (SELECT JOB.JOB AS JOB, JOB.CODE AS CODE, SUM(%1) AS MINUTES FROM JOB%2 "
                            "GROUP BY JOB.JOB, JOB.CODE) L "
                            "INNER JOIN OPN ON L.CODE = OPN.DEPTID || OPN.OPN "
                            "INNER JOIN DEPTS ON DEPTS.DEPTID = OPN.DEPTID "
                            "ORDER BY L.JOB, OPN.DEPTID")
                            .arg(text::storedMinutesSql(QStringLiteral("JOB.ELAPSED")), where);
    QList<LabourGroup> groups;
    db.forEach(sql, f.params, [&](const Row &r) {
        const QString job = r.text(QStringLiteral("JOB"));
        const QString dept = r.text(QStringLiteral("DEPTID"));
        // A new group starts when the job changes, or when the department changes without regard
        // to case.
        if (groups.isEmpty() || groups.last().job != job || groups.last().deptId.compare(dept, Qt::CaseInsensitive) != 0) {
            LabourGroup g;
            g.job = job;
            g.deptId = dept;
            g.dept = r.text(QStringLiteral("DEPT"));
            g.markup = r.number(QStringLiteral("MARKUP"));
            groups << g;
        }
        LabourGroup &g = groups.last();
        const int minutes = int(r.integer(QStringLiteral("MINUTES")));
        const std::optional<double> pct = optionalNumber(r, QStringLiteral("PCT"));
        // Minutes whose operation has no percent count as neither chargeable nor non-chargeable,
        // and they add no cost.
        if (isChargeable(pct))
            g.chargeableMinutes += minutes;
        else if (pct)
            g.nonChargeableMinutes += minutes;
        g.cost += labourCost(minutes, r.number(QStringLiteral("CPH")), pct);
        return true;
    });
    // Each row rounded once: retail from the unrounded cost, then both.
    for (LabourGroup &g : groups) {
        // Retail is taken from the unrounded cost, so this step must come before the cost is
        // rounded.
        g.retail = roundedCents(retail(g.cost, g.markup));
        g.cost = roundedCents(g.cost);
    }
    return groups;
}

QList<MaterialGroup> materialByStock(Database &db, const CostScope &scope)
{
    const Filter f = filterOf(scope, QStringLiteral("MODA"));
    // A job's own paper only, never that of an archived job of its number.
    const QString where = (f.where.isEmpty() ? QStringLiteral(" WHERE ") : f.where + QStringLiteral(" AND "))
        + QStringLiteral("MODA.QTY IS NOT NULL AND ") + ownTransactionSql(QStringLiteral("MODA"));
    const QString sql = QStringLiteral(
                            "SELECT MODA.JOB AS JOB, STOCK.STOCKID AS STOCKID, STOCK.\"DESC\" AS DESCR, MODA.QTY AS QTY, "
                            "STOCK.THOUSPERCTN AS THOUSPERCTN, STOCK.COST1RATE AS R1, STOCK.COST2RATE AS R2, "
                            "STOCK.COST3RATE AS R3, STOCK.COST2IND AS I2, STOCK.COST3IND AS I3, STOCKMARKUP.MARKUP AS MARKUP "
                            "FROM MODA INNER JOIN STOCK ON MODA.MATLCODE = STOCK.STOCKID "
                            "LEFT JOIN STOCKMARKUP ON STOCKMARKUP.STOCKID = STOCK.STOCKID%1 "
                            "ORDER BY MODA.JOB, STOCK.STOCKID")
                            .arg(where);
    QList<MaterialGroup> groups;
    db.forEach(sql, f.params, [&](const Row &r) {
        const QString job = r.text(QStringLiteral("JOB"));
        const QString stock = r.text(QStringLiteral("STOCKID"));
        // Stock ids are compared exactly, unlike the department ids of the labour groups.
        if (groups.isEmpty() || groups.last().job != job || groups.last().stockId != stock) {
            MaterialGroup g;
            g.job = job;
            g.stockId = stock;
            g.desc = r.text(QStringLiteral("DESCR"));
            g.pricing = stockPricingOf(r);
            g.markup = optionalNumber(r, QStringLiteral("MARKUP"));
            groups << g;
        }
        MaterialGroup &g = groups.last();
        const double qty = r.number(QStringLiteral("QTY"));
        g.qty += qty;
        // Each transaction is priced on its own quantity, so price breaks apply per booking and
        // not to the group's summed quantity.
        g.cost += materialCost(g.pricing, qty);
        ++g.transactions;
        return true;
    });
    for (MaterialGroup &g : groups) {
        // A stock with no STOCKMARKUP row leaves retail empty. totalsOf then leaves that group out
        // of the material retail total.
        if (g.markup)
            g.retail = roundedCents(retail(g.cost, *g.markup));
        g.cost = roundedCents(g.cost);
    }
    return groups;
}

// The groups arrive already rounded to cents. Minutes and quantities are added directly, and money
// goes through MoneyTotal.
CostTotals totalsOf(const QList<LabourGroup> &labour, const QList<MaterialGroup> &material)
{
    CostTotals t;
    MoneyTotal labourCost, labourRetail, materialCost, materialRetail;
    for (const LabourGroup &g : labour) {
        t.nonChargeableMinutes += g.nonChargeableMinutes;
        t.chargeableMinutes += g.chargeableMinutes;
        labourCost.add(g.cost);
        labourRetail.add(g.retail);
    }
    for (const MaterialGroup &g : material) {
        t.qty += g.qty;
        materialCost.add(g.cost);
        if (g.retail)
            materialRetail.add(*g.retail);
    }
    t.labourCost = labourCost.value();
    t.labourRetail = labourRetail.value();
    t.materialCost = materialCost.value();
    t.materialRetail = materialRetail.value();
    return t;
}

JobCost jobCost(Database &db, const CostScope &scope)
{
    JobCost c;
    c.labour = labourByDepartment(db, scope);
    c.material = materialByStock(db, scope);
    c.totals = totalsOf(c.labour, c.material);
    return c;
}

QList<JobCostSum> costPerJob(Database &db, const CostScope &scope)
{
    // Keying by job yields the sums in job order. A job with only labour, or only material, still
    // gets a sum with the other side's totals left at what totalsOf gives for no groups.
    QMap<QString, QPair<QList<LabourGroup>, QList<MaterialGroup>>> perJob;
    for (const LabourGroup &g : labourByDepartment(db, scope))
        perJob[g.job].first << g;
    for (const MaterialGroup &g : materialByStock(db, scope))
        perJob[g.job].second << g;
    QList<JobCostSum> sums;
    for (auto it = perJob.cbegin(); it != perJob.cend(); ++it) {
        const CostTotals t = totalsOf(it->first, it->second);
        JobCostSum s;
        s.job = it.key();
        s.labourCost = t.labourCost;
        s.labourRetail = t.labourRetail;
        s.materialCost = t.materialCost;
        s.materialRetail = t.materialRetail;
        s.chargeableMinutes = t.chargeableMinutes;
        s.nonChargeableMinutes = t.nonChargeableMinutes;
        sums << s;
    }
    return sums;
}

} // namespace dk::cost
