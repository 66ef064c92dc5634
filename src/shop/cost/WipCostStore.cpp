/*
 * Builds the work-in-process cost report into two result tables. SUMCOST holds one totals row per
 * job, and SUMCOSTDETAIL holds that job's material rows (GRP 1) and labour rows (GRP 2). build
 * prices material and labour for the criteria's cost scope and keeps only the jobs JOBLOG lists
 * under the status and job-range choices. It then fills both tables in one transaction on the
 * result database. createTables must have made the tables before build fills them, and summarySql
 * and detailSql read them back in report order.
 */
#include "WipCostStore.h"

#include "shop/cost/CostRule.h"
#include "database/StockTables.h"
#include "database/ResultTable.h"
#include "platform/text/HoursMinutes.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QMap>

namespace dk::cost {

using namespace db;

namespace {

// A text column of the given size that also accepts a zero-length value.
FieldDef sizedText(const char *name, int size)
{
    return FieldDef::text(name, size).zeroLength();
}

FieldDef number(const char *name)
{
    return ResultTable::number(QString::fromLatin1(name));
}

const ResultTable &summaryTable()
{
    // Built once; the unique key on JOB allows a single summary row per job.
    static const ResultTable table(QStringLiteral("SUMCOST"),
                                   {FieldDef::text("JOB", 8).req(), sizedText("CLIENT", 25), ResultTable::date(QStringLiteral("STARTDATE")),
                                    ResultTable::date(QStringLiteral("DUE")), number("TOTMATLCOST"), number("TOTLABORCOST"),
                                    number("TOTMATLRETAIL"), number("TOTLABORRETAIL"), number("TOTCOST"), number("TOTRETAIL")},
                                   {IndexDef{QStringLiteral("PrimaryKey"), {QStringLiteral("JOB")}, true}});
    return table;
}

const ResultTable &detailTable()
{
    // Each detail value list in build must follow this column order: GRP, the job head, then the
    // figures, with null wherever a column does not apply to the group.
    static const ResultTable table(
        QStringLiteral("SUMCOSTDETAIL"),
        {FieldDef::of("GRP", FieldType::Integer), FieldDef::text("JOB", 8).req(), sizedText("ACCTNAME", 25),
         ResultTable::date(QStringLiteral("STARTDATE")), ResultTable::date(QStringLiteral("PROOFDATE")),
         ResultTable::date(QStringLiteral("DUEDATE")), sizedText("DESC", 47), sizedText("KEY", 4), sizedText("DESCR", 60), number("QTY"),
         number("NCHG"), sizedText("SNCHG", 12), number("CHG"), sizedText("SCHG", 12), number("COSTHR"), number("MATLCOST"),
         number("LABORCOST"), ResultTable::whole(QStringLiteral("MAXID")), number("SCOST"), number("CCOST"), number("OCOST"),
         number("PCT"), number("RETAIL")});
    return table;
}

} // namespace

void WipCostStore::createTables(Database &result)
{
    summaryTable().create(result);
    detailTable().create(result);
}

QString WipCostStore::summarySql(int sort)
{
    // Any sort other than ByDate orders by job number alone.
    return sort == WipCriteria::ByDate ? QStringLiteral("SELECT * FROM SUMCOST ORDER BY STARTDATE, JOB;")
                                       : QStringLiteral("SELECT * FROM SUMCOST ORDER BY JOB;");
}

QString WipCostStore::detailSql()
{
    // Material of every job first, then labour.
    return QStringLiteral("SELECT * FROM SUMCOSTDETAIL ORDER BY GRP, JOB, \"KEY\";");
}

namespace {

struct JobRow {
    QVariant client, start, proof, due;
    QString desc;
};

} // namespace

void WipCostStore::build(Database &main, Database &result, const WipCriteria &c, const std::function<void(const QString &)> &step)
{
    step(QStringLiteral("Deleting table..."));

    // The scope carries the date range and job range of the choices; it limits which bookings are
    // priced.
    const CostScope scope = c.costScope();
    step(QStringLiteral("Retrieving materials costs..."));
    const QList<MaterialGroup> material = materialByStock(main, scope);
    step(QStringLiteral("Retrieving labor costs..."));
    const QList<LabourGroup> labour = labourByDepartment(main, scope);

    step(QStringLiteral("Calculating totals..."));
    // The jobs of the choices that are on file (status and job range).
    QHash<QString, JobRow> jobs;
    QVariantList params;
    // Status and job range filter the jobs here, but dates do not (withDates is false). Dates
    // limit only the priced bookings through the scope, not which jobs may appear.
    main.forEach(QStringLiteral("SELECT JOB, ACCTNAME, STARTDATE, PROOFDATE, DUEDATE, \"DESC\" AS DSCR FROM JOBLOG WHERE 1 = 1")
                     + c.jobLogConditions(&params, true, false),
                 params, [&](const Row &r) {
                     JobRow j{r.value(QStringLiteral("ACCTNAME")), r.value(QStringLiteral("STARTDATE")),
                              r.value(QStringLiteral("PROOFDATE")), r.value(QStringLiteral("DUEDATE")), r.text(QStringLiteral("DSCR"))};
                     jobs.insert(r.text(QStringLiteral("JOB")), j);
                     return true;
                 });
    const StockCategories categories = stockCategories(main);

    // Each job's groups, so that its totals are the sums of its rows.
    QMap<QString, QPair<QList<LabourGroup>, QList<MaterialGroup>>> perJob;
    // Groups of jobs outside the choices are dropped. A chosen job with no groups at all gets
    // neither a summary row nor detail rows. The QMap keeps the jobs in job-number order.
    for (const LabourGroup &g : labour)
        if (jobs.contains(g.job))
            perJob[g.job].first << g;
    for (const MaterialGroup &g : material)
        if (jobs.contains(g.job))
            perJob[g.job].second << g;

    QList<QVariantList> summary, detail;
    const QVariant null;
    for (auto it = perJob.cbegin(); it != perJob.cend(); ++it) {
        // Always found, since perJob holds only keys that passed jobs.contains.
        const JobRow &j = jobs[it.key()];
        // The totals come from the same groups as the detail rows, so each summary row equals the
        // sum of that job's detail rows.
        const CostTotals tot = totalsOf(it->first, it->second);
        summary << QVariantList{it.key(), j.client, j.start, j.due, tot.materialCost, tot.labourCost, tot.materialRetail, tot.labourRetail,
                                tot.cost(), tot.retail()};
        const QVariantList head{it.key(), j.client, j.start, j.proof, j.due, j.desc};
        for (const MaterialGroup &g : it->second) {
            const int cat = stockCategoryOf(categories, g.stockId);
            // Categories 1 to 4 go to SCOST, 5 and 6 to CCOST, and 7 and above to OCOST. For
            // example, category 6 with cost 40 gives CCOST 40 and zero in the other two. A
            // category of 0 or below fills none of the three and leaves MAXID null.
            const double stock = cat > 0 && cat < 5 ? g.cost : 0;
            const double camera = cat == 5 || cat == 6 ? g.cost : 0;
            const double other = cat >= 7 ? g.cost : 0;
            QVariantList v{1};
            v << head;
            v << g.stockId << (g.stockId + QLatin1Char('-') + g.desc.trimmed()) << g.qty << null << null << null << null << null
              << g.cost << null << (cat > 0 ? QVariant(cat) : null) << stock << camera << other
              << (g.markup ? QVariant(*g.markup) : null) << (g.retail ? QVariant(*g.retail) : null);
            detail << v;
        }
        for (const LabourGroup &g : it->first) {
            QVariantList v{2};
            v << head;
            // NCHG and CHG carry decimal hours, e.g. 150 minutes become 2.5, beside their text
            // forms in SNCHG and SCHG.
            v << g.deptId << g.dept << null << g.nonChargeableMinutes / 60.0 << text::hoursText(g.nonChargeableMinutes, 2)
              << g.chargeableMinutes / 60.0 << text::hoursText(g.chargeableMinutes, 2) << g.costPerHour() << null << g.cost << null
              << null << null << null << g.markup << g.retail;
            detail << v;
        }
    }
    // Both fills happen inside one transaction, and commit is reached only once both have
    // returned.
    Transaction t(result);
    summaryTable().fill(result, summary);
    detailTable().fill(result, detail);
    t.commit();
}

} // namespace dk::cost
