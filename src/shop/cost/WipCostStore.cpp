#include "WipCostStore.h"
#include "platform/db/RowInserter.h"

#include "shop/cost/CostRule.h"
#include "platform/text/HoursMinutes.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QMap>

namespace dk::cost {

using namespace db;

void WipCostStore::createTables(Database &result)
{
    auto text = [](const char *n, int size) { return FieldDef::text(n, size).zeroLength(); };
    auto num = [](const char *n) { return FieldDef::of(n, FieldType::Double); };

    TableDef sum;
    sum.name = QStringLiteral("SUMCOST");
    sum.fields << FieldDef::text("JOB", 8).req() << text("CLIENT", 25) << FieldDef::of("STARTDATE", FieldType::DateTime)
               << FieldDef::of("DUE", FieldType::DateTime) << num("TOTMATLCOST") << num("TOTLABORCOST") << num("TOTMATLRETAIL")
               << num("TOTLABORRETAIL") << num("TOTCOST") << num("TOTRETAIL");
    sum.indexes << IndexDef{QStringLiteral("PrimaryKey"), {QStringLiteral("JOB")}, true};
    result.createTable(sum);

    TableDef detail;
    detail.name = QStringLiteral("SUMCOSTDETAIL");
    detail.fields << FieldDef::of("GRP", FieldType::Integer) << FieldDef::text("JOB", 8).req() << text("ACCTNAME", 25)
                  << FieldDef::of("STARTDATE", FieldType::DateTime) << FieldDef::of("PROOFDATE", FieldType::DateTime)
                  << FieldDef::of("DUEDATE", FieldType::DateTime) << text("DESC", 47) << text("KEY", 4) << text("DESCR", 60)
                  << num("QTY") << num("NCHG") << text("SNCHG", 12) << num("CHG") << text("SCHG", 12) << num("COSTHR")
                  << num("MATLCOST") << num("LABORCOST") << FieldDef::of("MAXID", FieldType::Long) << num("SCOST")
                  << num("CCOST") << num("OCOST") << num("PCT") << num("RETAIL");
    result.createTable(detail);
}

QString WipCostStore::summarySql(int sort)
{
    return sort == WipCriteria::ByDate ? QStringLiteral("SELECT * FROM SUMCOST ORDER BY STARTDATE, JOB;")
                                       : QStringLiteral("SELECT * FROM SUMCOST ORDER BY JOB;");
}

QString WipCostStore::detailSql()
{
    // Material of every job first, then labour.
    return QStringLiteral("SELECT * FROM SUMCOSTDETAIL ORDER BY GRP, JOB, \"KEY\";");
}

int WipCostStore::categoryOf(const QList<QPair<int, double>> &categories, const QString &stockId)
{
    qint64 value = 0;
    for (const QChar ch : stockId.trimmed()) {
        if (!ch.isDigit())
            break;
        value = value * 10 + ch.digitValue();
    }
    int best = 0;
    for (const auto &c : categories)
        if (c.second < value && c.first > best)
            best = c.first;
    return best;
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
    Transaction t(result);
    result.exec(QStringLiteral("DELETE FROM SUMCOST"));
    result.exec(QStringLiteral("DELETE FROM SUMCOSTDETAIL"));

    const CostScope scope = c.costScope();
    step(QStringLiteral("Retrieving materials costs..."));
    const QList<MaterialGroup> material = materialByStock(main, scope);
    step(QStringLiteral("Retrieving labor costs..."));
    const QList<LabourGroup> labour = labourByDepartment(main, scope);

    step(QStringLiteral("Calculating totals..."));
    // The jobs of the choices that are on file (status and job range).
    QHash<QString, JobRow> jobs;
    QVariantList params;
    main.forEach(QStringLiteral("SELECT JOB, ACCTNAME, STARTDATE, PROOFDATE, DUEDATE, \"DESC\" AS DSCR FROM JOBLOG WHERE 1 = 1")
                     + c.jobLogConditions(&params, true, false),
                 params, [&](const Row &r) {
                     JobRow j{r.value(QStringLiteral("ACCTNAME")), r.value(QStringLiteral("STARTDATE")),
                              r.value(QStringLiteral("PROOFDATE")), r.value(QStringLiteral("DUEDATE")), r.text(QStringLiteral("DSCR"))};
                     jobs.insert(r.text(QStringLiteral("JOB")), j);
                     return true;
                 });
    QList<QPair<int, double>> categories;
    main.forEach(QStringLiteral("SELECT ID, STOCKID FROM STOCKCAT"), {}, [&](const Row &r) {
        if (!r.isNull(QStringLiteral("ID")) && !r.isNull(QStringLiteral("STOCKID")))
            categories << qMakePair(int(r.integer(QStringLiteral("ID"))), r.number(QStringLiteral("STOCKID")));
        return true;
    });

    // Each job's groups, so that its totals are the sums of its rows.
    QMap<QString, QPair<QList<LabourGroup>, QList<MaterialGroup>>> perJob;
    for (const LabourGroup &g : labour)
        if (jobs.contains(g.job))
            perJob[g.job].first << g;
    for (const MaterialGroup &g : material)
        if (jobs.contains(g.job))
            perJob[g.job].second << g;

    // Fifty rows of values to a statement: thousands of result rows go in quickly.
    db::RowInserter insSum(result, QStringLiteral("SUMCOST"),
                       {QStringLiteral("JOB"), QStringLiteral("CLIENT"), QStringLiteral("STARTDATE"), QStringLiteral("DUE"),
                        QStringLiteral("TOTMATLCOST"), QStringLiteral("TOTLABORCOST"), QStringLiteral("TOTMATLRETAIL"),
                        QStringLiteral("TOTLABORRETAIL"), QStringLiteral("TOTCOST"), QStringLiteral("TOTRETAIL")}, 50);
    db::RowInserter insDetail(result, QStringLiteral("SUMCOSTDETAIL"),
                          QStringLiteral("GRP JOB ACCTNAME STARTDATE PROOFDATE DUEDATE DESC KEY DESCR QTY NCHG SNCHG CHG SCHG COSTHR "
                                         "MATLCOST LABORCOST MAXID SCOST CCOST OCOST PCT RETAIL")
                              .split(QLatin1Char(' ')), 50);
    const QVariant null;
    for (auto it = perJob.cbegin(); it != perJob.cend(); ++it) {
        const JobRow &j = jobs[it.key()];
        const CostTotals tot = totalsOf(it->first, it->second);
        insSum.add({it.key(), j.client, j.start, j.due, tot.materialCost, tot.labourCost, tot.materialRetail, tot.labourRetail,
                     tot.cost(), tot.retail()});
        const QVariantList head{it.key(), j.client, j.start, j.proof, j.due, j.desc};
        for (const MaterialGroup &g : it->second) {
            const int cat = categoryOf(categories, g.stockId);
            const double stock = cat > 0 && cat < 5 ? g.cost : 0;
            const double camera = cat == 5 || cat == 6 ? g.cost : 0;
            const double other = cat >= 7 ? g.cost : 0;
            QVariantList v{1};
            v << head;
            v << g.stockId << (g.stockId + QLatin1Char('-') + g.desc.trimmed()) << g.qty << null << null << null << null << null
              << g.cost << null << (cat > 0 ? QVariant(cat) : null) << stock << camera << other
              << (g.markup ? QVariant(*g.markup) : null) << (g.retail ? QVariant(*g.retail) : null);
            insDetail.add(v);
        }
        for (const LabourGroup &g : it->first) {
            QVariantList v{2};
            v << head;
            v << g.deptId << g.dept << null << g.nonChargeableMinutes / 60.0 << text::hoursText(g.nonChargeableMinutes, 2)
              << g.chargeableMinutes / 60.0 << text::hoursText(g.chargeableMinutes, 2) << g.costPerHour() << null << g.cost << null
              << null << null << null << g.markup << g.retail;
            insDetail.add(v);
        }
    }
    insSum.flush();
    insDetail.flush();
    t.commit();
}

} // namespace dk::cost
