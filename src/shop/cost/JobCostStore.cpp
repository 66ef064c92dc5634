/*
 * Turns the cost rule's labour and material groups into the priced rows of the job cost view and
 * report, and sums those rows. detail builds a scope with scopeOf, asks jobCost for the groups,
 * makes each group a JobCostRow through costRow, sorts labour and material apart, then merges them
 * so that each job's labour comes before its material. totalsOf turns the rows back into groups
 * and hands them to cost::totalsOf, so the footer follows the same cent rule as the rows. The
 * report table "Dravick" is defined once, created by createReportTable and filled from the rows in
 * their given order.
 */
#include "JobCostStore.h"

#include "database/JobNumbers.h"
#include "database/ResultTable.h"
#include "platform/db/Database.h"
#include "platform/text/HoursMinutes.h"

#include <algorithm>

namespace dk::cost {

namespace {

// The fields every priced row takes from its cost group.
template <class Group>
JobCostRow costRow(const Group &g, bool labour, const QString &key, const QString &descr)
{
    // Only the fields common to both kinds are set here; the caller adds a labour row's minutes or
    // a material row's quantity. A LabourGroup's markup and retail are plain doubles, so on labour
    // rows pct and retail always hold a value; a MaterialGroup's may be empty.
    JobCostRow r;
    r.labour = labour;
    r.job = g.job;
    r.key = key;
    r.descr = descr;
    r.cost = g.cost;
    r.pct = g.markup;
    r.retail = g.retail;
    return r;
}

const ResultTable &reportTable()
{
    // A function-local static, built on the first call and shared by createReportTable and
    // fillReportTable; the column order here must match the value list built in fillReportTable.
    static const ResultTable table(QStringLiteral("Dravick"),
                                   {ResultTable::whole(QStringLiteral("SEQ")), ResultTable::text(QStringLiteral("JOB")),
                                    ResultTable::text(QStringLiteral("KIND")), ResultTable::text(QStringLiteral("KEY")),
                                    ResultTable::text(QStringLiteral("DESCR")), ResultTable::number(QStringLiteral("QTY")),
                                    ResultTable::whole(QStringLiteral("NCHG")), ResultTable::whole(QStringLiteral("CHG")),
                                    ResultTable::number(QStringLiteral("COST")), ResultTable::number(QStringLiteral("PCT")),
                                    ResultTable::number(QStringLiteral("RETAIL"))});
    return table;
}

QVariant optional(const std::optional<double> &v)
{
    // An empty optional becomes a null QVariant, so the report column holds NULL rather than 0.
    return v ? QVariant(*v) : QVariant();
}

} // namespace

QString hoursText(int minutes)
{
    return text::hoursText(minutes, 2);
}

QStringList JobCostStore::jobNumbers()
{
    return dk::jobNumbers(m_db);
}

std::optional<JobHeader> JobCostStore::header(const QString &job)
{
    const auto r = m_db.first(QStringLiteral("SELECT JOBLOG.JOB AS JOB, JOBLOG.ACCTNAME AS ACCTNAME, JOBLOG.\"DESC\" AS JDESC, "
                                             "STOCK.STOCKID AS STOCKID, STOCK.\"DESC\" AS SDESC, JOBLOG.STARTDATE AS STARTDATE, "
                                             "JOBLOG.PROOFDATE AS PROOFDATE, JOBLOG.DUEDATE AS DUEDATE, JOBLOG.QTY AS QTY, "
                                             "JOBLOG.ESTCOST AS ESTCOST, JOBLOG.STATUS AS STATUS "
                                             "FROM JOBLOG LEFT JOIN STOCK ON JOBLOG.STOCKNO = STOCK.STOCKID "
                                             "WHERE JOBLOG.JOB = ?"),
                              {job});
    // No JOBLOG row gives none; because STOCK is LEFT JOINed, a job whose STOCKNO names no STOCK
    // row still comes back, with empty stock fields.
    if (!r)
        return std::nullopt;
    JobHeader h;
    h.job = r->text(QStringLiteral("JOB"));
    h.acctName = r->text(QStringLiteral("ACCTNAME"));
    h.desc = r->text(QStringLiteral("JDESC"));
    h.stockId = r->text(QStringLiteral("STOCKID"));
    h.stockDesc = r->text(QStringLiteral("SDESC"));
    h.start = r->date(QStringLiteral("STARTDATE"));
    h.proof = r->date(QStringLiteral("PROOFDATE"));
    h.due = r->date(QStringLiteral("DUEDATE"));
    h.qty = r->value(QStringLiteral("QTY"));
    h.estCost = r->value(QStringLiteral("ESTCOST"));
    h.status = int(r->integer(QStringLiteral("STATUS")));
    return h;
}

CostScope JobCostStore::scopeOf(const QString &job, const shop::DateRange &range)
{
    CostScope s;
    s.job = job;
    // An invalid end leaves that side of the date range open, and an empty job leaves every job in
    // scope.
    if (range.first.isValid())
        s.from = range.first;
    if (range.last.isValid())
        s.to = range.last;
    return s;
}

QList<JobCostRow> JobCostStore::detail(const QString &job, const shop::DateRange &range)
{
    // jobCost gives groups per job ordered by department id or stock id; the sorts below put them
    // into the view's order instead.
    const JobCost c = jobCost(m_db, scopeOf(job, range));
    QList<JobCostRow> labour;
    for (const LabourGroup &g : c.labour) {
        JobCostRow r = costRow(g, true, g.deptId, g.dept);
        r.nonChargeableMinutes = g.nonChargeableMinutes;
        r.chargeableMinutes = g.chargeableMinutes;
        labour << r;
    }
    QList<JobCostRow> material;
    for (const MaterialGroup &g : c.material) {
        JobCostRow r = costRow(g, false, g.stockId, g.desc);
        r.qty = g.qty;
        material << r;
    }
    // Labour by department id, then material by quantity; jobs in order.
    std::stable_sort(labour.begin(), labour.end(), [](const JobCostRow &a, const JobCostRow &b) {
        // Department ids compare case-insensitively; stable_sort keeps the rule's order among rows
        // with equal keys.
        if (a.job != b.job)
            return a.job < b.job;
        return a.key.compare(b.key, Qt::CaseInsensitive) < 0;
    });
    std::stable_sort(material.begin(), material.end(), [](const JobCostRow &a, const JobCostRow &b) {
        if (a.job != b.job)
            return a.job < b.job;
        // Every material row has qty set when it is built, so the dereference holds. For
        // quantities 500 and 250 on one job, the 250 row comes first whatever its stock id; only
        // equal quantities fall back to the stock id.
        if (*a.qty != *b.qty)
            return *a.qty < *b.qty;
        return a.key < b.key;
    });
    QList<JobCostRow> rows;
    rows.reserve(labour.size() + material.size());
    // A merge of two lists already sorted by job: the smaller front job goes next, labour winning
    // a tie, and all of that job's labour rows then all its material rows are taken. Labour jobs
    // A, C and material jobs B, C give A labour, B material, C labour, C material.
    qsizetype li = 0, mi = 0;
    while (li < labour.size() || mi < material.size()) {
        // Each job's labour before its material.
        const QString next = li < labour.size() && (mi >= material.size() || labour[li].job <= material[mi].job)
                                 ? labour[li].job
                                 : material[mi].job;
        while (li < labour.size() && labour[li].job == next)
            rows << labour[li++];
        while (mi < material.size() && material[mi].job == next)
            rows << material[mi++];
    }
    return rows;
}

JobCostTotals JobCostStore::totalsOf(const QList<JobCostRow> &rows)
{
    // The rows as the cost rule's groups, added by its one totals rule.
    QList<LabourGroup> labour;
    QList<MaterialGroup> material;
    for (const JobCostRow &r : rows) {
        if (r.labour) {
            LabourGroup g;
            g.nonChargeableMinutes = r.nonChargeableMinutes;
            g.chargeableMinutes = r.chargeableMinutes;
            g.cost = r.cost;
            // Labour rows always carry retail, so value_or only guards the type. Material retail
            // stays optional, so an item without a markup adds nothing to material retail.
            g.retail = r.retail.value_or(0);
            labour << g;
        } else {
            MaterialGroup g;
            g.qty = r.qty.value_or(0);
            g.cost = r.cost;
            g.retail = r.retail;
            material << g;
        }
    }
    // The rows are already rounded, and the totals add them in whole cents, so the footer equals
    // the sum of the rows as shown; cost() and retail() round labour plus material once more.
    const CostTotals sum = cost::totalsOf(labour, material);
    JobCostTotals t;
    t.qty = sum.qty;
    t.nonChargeableMinutes = sum.nonChargeableMinutes;
    t.chargeableMinutes = sum.chargeableMinutes;
    t.cost = sum.cost();
    t.retail = sum.retail();
    return t;
}

void JobCostStore::createReportTable(db::Database &result)
{
    reportTable().create(result);
}

void JobCostStore::fillReportTable(db::Database &result, const QList<JobCostRow> &rows)
{
    // seq is captured by reference and pre-incremented, so the first row gets SEQ 1 and the rows
    // keep the order of the list.
    int seq = 0;
    reportTable().fill(result, rows, [&](const JobCostRow &r) {
        const QVariant none;
        // A labour row leaves QTY null, and a material row leaves NCHG and CHG null; PCT and
        // RETAIL are null for a stock item without a markup row.
        return QVariantList{++seq, r.job, r.labour ? QStringLiteral("Labor") : QStringLiteral("Material"), r.key, r.descr,
                            optional(r.qty), r.labour ? QVariant(r.nonChargeableMinutes) : none,
                            r.labour ? QVariant(r.chargeableMinutes) : none, r.cost, optional(r.pct), optional(r.retail)};
    });
}

} // namespace dk::cost
