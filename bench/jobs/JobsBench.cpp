// The job register on a generated shop of realistic size, grown to 20,000
// jobs: opening the job-entry view (loaders with nothing to load, lookups
// filled), saving a new job (p95), and archiving 1,000 closed jobs.
#include "ShopGenerator.h"

#include "database/BreakCodes.h"
#include "database/ProgramState.h"
#include "jobs/JobArchive.h"
#include "jobs/JobNumbers.h"
#include "jobs/JobStore.h"
#include "jobs/frmJobLog.h"
#include "platform/db/Database.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

using namespace dk;

namespace {

// A copy of the cached shop with its 10,000 jobs doubled to 20,000.
QString twentyThousandJobs(const QString &name)
{
    const QString path = bench::copyOfCachedShop(name);
    auto db = db::Database::open(path);
    db->exec(QStringLiteral(
        "INSERT INTO JOBLOG (JOB, STARTDATE, PROOFDATE, DUEDATE, ACCTNO, ACCTNAME, PRODCODE, PHONE, QUOTENO, ESTCOST, STOCKNO, "
        "DESCRIPTION, \"DESC\", DESC2, QTY, STATUS, PRESSDATE, BINDDATE, DUETIME, ESTHRS, CSRCODE) "
        "SELECT SUBSTR('00000000' || CAST(CAST(JOB AS INTEGER) + 200000 AS TEXT), -8), STARTDATE, PROOFDATE, DUEDATE, ACCTNO, "
        "ACCTNAME, PRODCODE, PHONE, QUOTENO, ESTCOST, STOCKNO, DESCRIPTION, \"DESC\", DESC2, QTY, STATUS, PRESSDATE, BINDDATE, "
        "DUETIME, ESTHRS, CSRCODE FROM JOBLOG"));
    auto &s = dk::state();
    s.gDB.reset();
    s.gDBPath = path;
    s.gDataDir = QFileInfo(path).absolutePath() + '/';
    s.gAppDir = QStringLiteral(DK_APP_DIR);
    s.gMode = 0;
    for (int k = 1; k <= 5; ++k)
        s.gBreakCodes[k] = defaultBreakCode(k);
    return path;
}

void BM_OpenJobEntryView(benchmark::State &state)
{
    const QString path = twentyThousandJobs(QStringLiteral("jobs-open.mdb"));
    state.counters["jobs"] = double(db::Database::open(path)->scalar(QStringLiteral("SELECT COUNT(*) FROM JOBLOG")).toInt());
    for (auto _ : state) {
        auto *v = new jobs::frmJobLog;
        benchmark::DoNotOptimize(v->counterText());
        delete v;
    }
}
BENCHMARK(BM_OpenJobEntryView)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveNewJob(benchmark::State &state)
{
    twentyThousandJobs(QStringLiteral("jobs-save.mdb"));
    jobs::JobStore store;
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        jobs::JobRecord j; // no number: the save draws it in its own transaction
        j.startDate = QDate(2026, 12, 1);
        j.dueDate = QDate(2026, 12, 8);
        j.dueTime = QTime(17, 0);
        j.acctNo = QStringLiteral("C0001");
        j.description = QStringLiteral("Benchmark job, two colours, 5,000 sheets");
        j.qty = 5000;
        if (!store.saveJob(j, QString()).ok())
            state.SkipWithError("save failed");
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["p95_ms"] = ms.empty() ? 0 : ms[size_t(ms.size() * 0.95)];
}
BENCHMARK(BM_SaveNewJob)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_Archive1000ClosedJobs(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = twentyThousandJobs(QStringLiteral("jobs-archive.mdb"));
        QStringList closed;
        {
            auto db = db::Database::open(path);
            db->exec(QStringLiteral("UPDATE JOBLOG SET STATUS = 1 WHERE JOB IN (SELECT JOB FROM JOBLOG ORDER BY JOB LIMIT 1000)"));
            for (const auto &r : db->query(QStringLiteral("SELECT JOB FROM JOBLOG WHERE STATUS = 1 ORDER BY JOB LIMIT 1000")))
                closed << r.text(QStringLiteral("JOB"));
        }
        jobs::JobArchive archive;
        if (!archive.prepare().ok())
            state.SkipWithError("prepare failed");
        state.ResumeTiming();
        const auto r = archive.archive(closed, {});
        if (!r.outcome.ok() || r.archived.size() != closed.size())
            state.SkipWithError("archive failed");
        state.counters["archived"] = double(r.archived.size());
    }
}
BENCHMARK(BM_Archive1000ClosedJobs)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
