// The work done by an Apply of the work-in-process views on a shop of
// realistic size (10,000 jobs, a million labour lines and a million terminal
// transactions, 300 jobs open), and the job activity of a job with 5,000
// lines: what the user waits for after clicking Apply or pressing Enter.
#include "ShopGenerator.h"

#include "database/ProgramState.h"
#include "database/SchemaCheck.h"
#include "platform/db/Database.h"
#include "shop/cost/JobActivityStore.h"
#include "shop/cost/JobCostStore.h"
#include "shop/cost/WipCostStore.h"
#include "shop/cost/WipDueStore.h"
#include "viewkit/QueryGridModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace dk;
using dk::cost::CostScope;

namespace {

// The job that Shop gives 5,000 labour lines; the job activity benchmark reads it back.
const QString kLongJob = QStringLiteral("00099990");

// The shop brought up to date by the start-up check, with one long job.
struct Shop {
    // The working copy of the cached shop; the benchmarks read and write only this copy.
    QString path;
    std::unique_ptr<db::Database> main;
    // Holds the result databases made by result(), and is removed together with the Shop.
    QTemporaryDir dir;
    Shop()
    {
        path = bench::copyOfCachedShop(QStringLiteral("wip-bench.mdb"));
        // Points the program state at the copy before the check and the open, so any code that
        // reads state() sees the copy.
        state().dbPath = path;
        state().dataDir = QFileInfo(path).absolutePath() + '/';
        checkDatabase(path, false);
        main = db::Database::open(path);
        // All 5,001 inserts go through one transaction, which is committed after the loop.
        db::Transaction t(*main);
        main->exec(QStringLiteral("INSERT INTO JOBLOG (JOB, STARTDATE, DUEDATE, ACCTNAME, \"DESC\", STATUS, STOCKNO) "
                                  "VALUES (?, ?, ?, 'Long Job Client', 'A job with five thousand lines', 0, '0003')"),
                   {kLongJob, QDate(2026, 1, 5), QDate(2026, 6, 30)});
        auto ins = main->prepare(QStringLiteral(
            "INSERT INTO JOB (JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE) VALUES (?, ?, '01', ?, ?, '01:00', '01001')"));
        // Twenty lines per day, half an hour apart and an hour long, spread over 250 days. For
        // example, i = 0 gives 2026-01-05 from 07:00 to 08:00, and i = 21 gives 2026-01-06 from
        // 07:30 to 08:30. The last slot of a day, i % 20 = 19, runs from 16:30 to 17:30.
        for (int i = 0; i < 5000; ++i)
            ins.exec({kLongJob, QDate(2026, 1, 5).addDays(i / 20), QTime(7, 0).addSecs((i % 20) * 1800),
                      QTime(8, 0).addSecs((i % 20) * 1800)});
        t.commit();
    }
    // Makes a fresh database in the temporary folder; each benchmark uses its own file name.
    std::unique_ptr<db::Database> result(const QString &name)
    {
        return db::Database::create(dir.filePath(name));
    }
};

Shop &shop()
{
    // Built on the first call and then shared by every benchmark in this file, so the costly copy
    // and inserts happen only once.
    static Shop s;
    return s;
}

cost::WipCriteria openJobsAllDates()
{
    cost::WipCriteria c = cost::WipCriteria::defaults(QDate(2026, 12, 1));
    // With the date filter off, the reads cover every date, at a fixed reference day of
    // 2026-12-01.
    c.dateRange = false;
    return c;
}

void BM_WipCostApply_OpenJobs(benchmark::State &state)
{
    auto result = shop().result(QStringLiteral("cost.mdb"));
    // The result tables are made once, outside the timed loop, so only the build itself is
    // measured.
    cost::WipCostStore::createTables(*result);
    const cost::WipCriteria c = openJobsAllDates();
    for (auto _ : state)
        cost::WipCostStore::build(*shop().main, *result, c, [](const QString &) {});
    // Read after the last iteration, to show how much the Apply produced.
    state.counters["jobs"] = result->scalar(QStringLiteral("SELECT count(*) FROM SUMCOST")).toInt();
    state.counters["detail_rows"] = result->scalar(QStringLiteral("SELECT count(*) FROM SUMCOSTDETAIL")).toInt();
}
BENCHMARK(BM_WipCostApply_OpenJobs)->Unit(benchmark::kMillisecond)->Iterations(10);

// The two reads of the cost module that the Apply above makes.
void BM_CostModule_LabourOfOpenJobs(benchmark::State &state)
{
    // The scope comes from the same criteria as the Apply, so these reads match the ones it makes.
    const CostScope scope = openJobsAllDates().costScope();
    int groups = 0;
    for (auto _ : state)
        groups = cost::labourByDepartment(*shop().main, scope).size();
    state.counters["groups"] = groups;
}
BENCHMARK(BM_CostModule_LabourOfOpenJobs)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CostModule_MaterialOfOpenJobs(benchmark::State &state)
{
    const CostScope scope = openJobsAllDates().costScope();
    int groups = 0;
    for (auto _ : state)
        groups = cost::materialByStock(*shop().main, scope).size();
    state.counters["groups"] = groups;
}
BENCHMARK(BM_CostModule_MaterialOfOpenJobs)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_WipDueApply_OpenJobs(benchmark::State &state)
{
    auto result = shop().result(QStringLiteral("due.mdb"));
    cost::WipDueStore::createTables(*result);
    const cost::WipCriteria c = openJobsAllDates();
    for (auto _ : state)
        cost::WipDueStore::build(*shop().main, *result, c, QDate(2026, 12, 1), [](const QString &) {});
    state.counters["rows"] = result->scalar(QStringLiteral("SELECT count(*) FROM WIPDUE")).toInt();
}
BENCHMARK(BM_WipDueApply_OpenJobs)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_JobActivity_5000Lines(benchmark::State &state)
{
    db::Database &main = *shop().main;
    viewkit::QueryGridModel grid;
    // The grid fetches the shared connection through this callable each time it queries.
    grid.setSource([&main] { return &main; });
    int rows = 0;
    for (auto _ : state) {
        // DoNotOptimize keeps the header read, whose result is otherwise unused, from being
        // dropped.
        benchmark::DoNotOptimize(cost::JobCostStore(main).header(kLongJob));
        grid.setQuery(cost::JobActivityStore::linesSql(), {kLongJob});
        // The row count after setQuery is the number of lines the user would see, which should be
        // 5,000 for the long job.
        rows = grid.rowCount();
    }
    state.counters["rows"] = rows;
}
// Ten fixed iterations per benchmark, reported in milliseconds.
BENCHMARK(BM_JobActivity_5000Lines)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_JobActivity_PickerList(benchmark::State &state)
{
    int jobs = 0;
    for (auto _ : state)
        jobs = cost::JobCostStore(*shop().main).jobNumbers().size();
    state.counters["jobs"] = jobs;
}
BENCHMARK(BM_JobActivity_PickerList)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
