// The job register on a generated shop of realistic size, grown to 20,000
// jobs: opening the job-entry view (loaders with nothing to load, lookups
// filled), saving a new job (p95), and archiving 1,000 closed jobs.
#include "ShopGenerator.h"
#include "SideBySide.h"

#include "database/BreakCodes.h"
#include "database/ProgramState.h"
#include "shop/jobs/JobArchive.h"
#include "shop/jobs/JobNumbers.h"
#include "shop/jobs/JobStore.h"
#include "jobs/JobEntryView.h"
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
    s.db.reset();
    s.dbPath = path;
    s.dataDir = QFileInfo(path).absolutePath() + '/';
    s.appDir = QStringLiteral(DK_APP_DIR);
    s.mode = 0;
    for (int k = 1; k <= 5; ++k)
        s.breakCodes[k] = defaultBreakCode(k);
    return path;
}

void BM_OpenJobEntryView(benchmark::State &state)
{
    const QString path = twentyThousandJobs(QStringLiteral("jobs-open.mdb"));
    state.counters["jobs"] = double(db::Database::open(path)->scalar(QStringLiteral("SELECT COUNT(*) FROM JOBLOG")).toInt());
    for (auto _ : state) {
        auto *v = new jobs::JobEntryView;
        benchmark::DoNotOptimize(v->counterText());
        delete v;
    }
}
BENCHMARK(BM_OpenJobEntryView)->Unit(benchmark::kMillisecond)->Iterations(5);

// The save itself, on the connection the program keeps open (the job entry
// view saves through it), not the opening of a connection of its own.
void BM_SaveNewJob(benchmark::State &state)
{
    const QString path = twentyThousandJobs(QStringLiteral("jobs-save.mdb"));
    dk::state().db = db::Database::open(path);
    jobs::JobStore store(*dk::state().db, dk::state().breakJob());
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
        if (!store.saveJob(j, std::nullopt, std::nullopt).ok())
            state.SkipWithError("save failed");
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["p95_ms"] = ms.empty() ? 0 : ms[size_t(ms.size() * 0.95)];
    dk::state().db.reset();
}
BENCHMARK(BM_SaveNewJob)->Unit(benchmark::kMillisecond)->Iterations(200);

// A fresh copy of the 20,000-job shop with its first 1,000 jobs closed and
// the archive tables made; the closed jobs in order.
QStringList thousandClosedJobs(const QString &name)
{
    const QString path = twentyThousandJobs(name);
    QStringList closed;
    {
        auto db = db::Database::open(path);
        db->exec(QStringLiteral("UPDATE JOBLOG SET STATUS = 1 WHERE JOB IN (SELECT JOB FROM JOBLOG ORDER BY JOB LIMIT 1000)"));
        for (const auto &r : db->query(QStringLiteral("SELECT JOB FROM JOBLOG WHERE STATUS = 1 ORDER BY JOB LIMIT 1000")))
            closed << r.text(QStringLiteral("JOB"));
        if (!jobs::JobArchive(*db).prepare().ok())
            return {};
    }
    return closed;
}

// The rows the archive tables hold.
double archivedRows(const QString &path)
{
    auto db = db::Database::open(path);
    return db->scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM JOBARCH) + (SELECT COUNT(*) FROM JOBDETLARCH)")).toDouble();
}

// The floor of archiving: the same moves of the same jobs by hand, four
// prepared statements a job, in one transaction.
double archiveByHand(const QString &path, const QStringList &jobList)
{
    {
        auto db = db::Database::open(path);
        const QString cols = jobs::JobArchive::archiveColumns(*db).join(QStringLiteral(", "));
        db::Transaction t(*db);
        auto toArch = db->prepare(QStringLiteral("INSERT INTO JOBARCH (%1) SELECT %1 FROM JOBLOG WHERE JOB = ?").arg(cols));
        auto fromLog = db->prepare(QStringLiteral("DELETE FROM JOBLOG WHERE JOB = ?"));
        auto toDetl = db->prepare(QStringLiteral("INSERT INTO JOBDETLARCH (JOB, \"DATE\", EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY) "
                                                 "SELECT JOB, \"DATE\", EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY FROM JOB WHERE JOB = ?"));
        auto fromJob = db->prepare(QStringLiteral("DELETE FROM JOB WHERE JOB = ?"));
        for (const QString &job : jobList) {
            toArch.exec({job});
            fromLog.exec({job});
            toDetl.exec({job});
            fromJob.exec({job});
        }
        t.commit();
    }
    return archivedRows(path);
}

void BM_Archive1000ClosedJobs(benchmark::State &state)
{
    const QString name = QStringLiteral("jobs-archive.mdb");
    QStringList closed;
    QList<dk::JobNumber> closedNumbers; // the same jobs as the job-number rule makes them
    QString path;
    int archived = 0;
    bench::runSideBySide(state, {[&] {
                                     // The connection the archive dialog hands down.
                                     auto db = db::Database::open(path);
                                     const auto r = jobs::JobArchive(*db).archive(closedNumbers, {});
                                     archived = int(r.archived.size());
                                     return r.outcome.ok() && archived == closed.size() ? archivedRows(path) : -1.0;
                                 },
                                 [&] { return archiveByHand(path, closed); },
                                 [&] {
                                     closed = thousandClosedJobs(name);
                                     closedNumbers.clear();
                                     for (const QString &job : closed)
                                         closedNumbers << *dk::checkedJobNumber(job).number;
                                     path = dk::state().dbPath;
                                 }});
    state.counters["archived"] = archived;
}
BENCHMARK(BM_Archive1000ClosedJobs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
