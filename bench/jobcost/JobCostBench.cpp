// One job of 5,000 lines on the generated shop (10,000 jobs, a million
// labour lines and a million terminal transactions): its cost through the
// cost rule, the same two statements run bare, the job cost view filled,
// and the posting; then the location report over every open job.
#include "ShopGenerator.h"

#include "shop/cost/CostRule.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/db/Database.h"
#include "platform/report/TemplateInstall.h"
#include "platform/text/HoursMinutes.h"
#include "platform/testing/ScriptedPrompter.h"
#include "shop/cost/JobCostStore.h"
#include "viewkit/JobPicker.h"
#include "shop/cost/PostedJobs.h"
#include "reports/cost/JobCostView.h"
#include "reports/cost/JobStatusView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QSqlQuery>
#include <QTime>
#include <benchmark/benchmark.h>

using namespace dk;

namespace {

// The job the shop is given 5,000 lines for; every benchmark below reads, views or posts this one
// job.
const QString kJob = QStringLiteral("00020000");

// A copy of the generated shop with one job of 5,000 lines: 4,500 labour
// lines over every operation and 500 paper bookings (with their JOB pairs).
struct Shop {
    QString path;
    QString dir;
    test::ScriptedPrompter prompter;
    // Copies the cached shop, adds the job's JOBLOG row and 5,000 JOB lines in one transaction,
    // then points the program state at the copy; shop() builds it once for the run.
    Shop()
    {
        path = bench::copyOfCachedShop(QStringLiteral("jobcost-bench.mdb"));
        dir = QFileInfo(path).absolutePath() + QLatin1Char('/');
        // Any PostedJobs.mdb left in the copy's folder by an earlier run is dropped before posting
        // is timed.
        QFile::remove(dir + QStringLiteral("PostedJobs.mdb"));
        auto db = db::Database::open(path);
        QStringList codes, stock;
        // An operation's code is DEPTID followed by OPN, the same join the bare labour statement
        // makes with L.CODE = OPN.DEPTID || OPN.OPN.
        for (const db::Row &r : db->query(QStringLiteral("SELECT DEPTID || OPN AS CODE FROM OPN")))
            codes << r.text(QStringLiteral("CODE"));
        // The job's stock number is the first item. The paper bookings cycle over the first 40
        // items, so the shop needs at least 40 of them.
        for (const db::Row &r : db->query(QStringLiteral("SELECT STOCKID FROM STOCK WHERE STOCKID <> '9999'")))
            stock << r.text(QStringLiteral("STOCKID"));
        db::Transaction t(*db);
        db->exec(QStringLiteral("INSERT INTO JOBLOG (JOB, STARTDATE, DUEDATE, ACCTNO, ACCTNAME, PRODCODE, STOCKNO, \"DESC\", QTY, STATUS, ESTCOST) "
                                "VALUES (?, '2007-01-02 00:00:00', '2007-03-01 00:00:00', 'C00001', 'Client 1', '05', ?, 'Catalogue, 5,000 lines', 50000, 0, 25000)"),
                 {kJob, stock.first()});
        auto line = db->prepare(QStringLiteral("INSERT INTO JOB (JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY) VALUES (?,?,?,?,?,?,?,?)"));
        auto moda = db->prepare(QStringLiteral("INSERT INTO MODA (DATE, EMPLID, ELAPSED, JOB, MATLCODE, QTY, TERM) VALUES (?,?,'00:00',?,?,?,0)"));
        // This loop writes labour lines. The day moves on every 80 lines, so the 4,500 lines span
        // 57 days from 2 January. Login hours run from 7:00 to 14:00. Minutes run from 15 to 59:
        // for example, i = 1 gives 15 + 37 = 52, stored as "00:52". ORDERBY is left null, so the
        // cost rule counts these lines as labour.
        for (int i = 0; i < 4500; ++i) {
            const QDate day = QDate(2007, 1, 2).addDays(i / 80);
            const QTime in = QTime(7, 0).addSecs((i % 8) * 3600);
            const int minutes = 15 + (i * 37) % 45;
            line.exec({kJob, day, QStringLiteral("%1").arg(1 + i % 40, 2, 10, QLatin1Char('0')), in, in.addSecs(minutes * 60),
                       QStringLiteral("00:%1").arg(minutes, 2, 10, QLatin1Char('0')), codes.at(i % codes.size()), QVariant()});
        }
        // Each of the 250 days-of-five gives two MODA rows for the same item, from employees 01
        // and 02 with qty and qty+50. It also gives a JOB pair: the item as CODE with ORDERBY 1,
        // then the quantity as CODE with ORDERBY 2. For example, i = 31 books item 31 with qty 600
        // and 650. With 4,500 labour lines, this brings JOB to 5,000 lines.
        for (int i = 0; i < 250; ++i) {
            const QDate day = QDate(2007, 1, 2).addDays(i / 5);
            const QString s = stock.at(i % 40);
            const int qty = 500 + 100 * (i % 30);
            moda.exec({day, QStringLiteral("01"), kJob, s, qty});
            moda.exec({day, QStringLiteral("02"), kJob, s, qty + 50});
            line.exec({kJob, day, QStringLiteral("01"), QTime(8, 0), QTime(8, 0), QStringLiteral("00:00"), s, 1});
            line.exec({kJob, day, QStringLiteral("01"), QTime(8, 0), QTime(8, 0), QStringLiteral("00:00"), QString::number(qty), 2});
        }
        t.commit();
        db->close();
        // The program state is filled only after the writing connection is closed. It then gets a
        // connection of its own on the same file.
        auto &s = state();
        s.dbPath = path;
        s.dataDir = dir;
        s.appDir = QStringLiteral(DK_APP_DIR);
        s.mode = 0;
        s.db = db::Database::open(path);
        report::installReportTemplates(dir, true);
        // The scripted prompter takes the program's prompts during the benchmarks; the location
        // report counts its messages.
        installPrompter(&prompter);
    }
};

Shop &shop()
{
    // A function-local static, so whichever benchmark runs first builds the shop and the others
    // reuse it.
    static Shop s;
    return s;
}

void BM_JobCost_OneJobOf5000Lines(benchmark::State &state)
{
    shop();
    db::Database &db = *dk::state().db;
    cost::JobCostStore store(db);
    for (auto _ : state) {
        auto h = store.header(kJob);
        const auto rows = store.detail(kJob, {});
        const auto t = cost::JobCostStore::totalsOf(rows);
        benchmark::DoNotOptimize(t.cost);
        benchmark::DoNotOptimize(h);
    }
}

// The statements the cost rule runs for one job, read bare (the engine's
// own time for the same work).
void BM_JobCost_SameSqlBare(benchmark::State &state)
{
    shop();
    QSqlDatabase c = dk::state().db->connection();
    // This statement sums the elapsed minutes per operation code for the job. It keeps only lines
    // whose ORDERBY is null or 0, so the 500 paper-pair lines drop out. Each sum is then joined to
    // its operation and its department's rates.
    const QString labour = QStringLiteral(
        "SELECT L.JOB, OPN.DEPTID, DEPTS.DEPT, DEPTS.CostPerHour, DEPTS.PercentMarkup, OPN.PERCENT, L.MINUTES "
        "FROM (SELECT JOB.JOB AS JOB, JOB.CODE AS CODE, SUM(%1) AS MINUTES FROM JOB WHERE JOB.JOB = ? AND COALESCE(JOB.ORDERBY, 0) = 0 "
        "GROUP BY JOB.JOB, JOB.CODE) L INNER JOIN OPN ON L.CODE = OPN.DEPTID || OPN.OPN INNER JOIN DEPTS ON DEPTS.DEPTID = OPN.DEPTID "
        "ORDER BY L.JOB, OPN.DEPTID").arg(text::storedMinutesSql(QStringLiteral("JOB.ELAPSED")));
    // The LEFT JOIN keeps items that have no STOCKMARKUP row, with a null markup. MODA rows with a
    // null QTY are left out.
    const QString material = QStringLiteral(
        "SELECT MODA.JOB, STOCK.STOCKID, STOCK.\"DESC\", MODA.QTY, STOCK.THOUSPERCTN, STOCK.COST1RATE, STOCK.COST2RATE, STOCK.COST3RATE, "
        "STOCK.COST2IND, STOCK.COST3IND, STOCKMARKUP.MARKUP FROM MODA INNER JOIN STOCK ON MODA.MATLCODE = STOCK.STOCKID "
        "LEFT JOIN STOCKMARKUP ON STOCKMARKUP.STOCKID = STOCK.STOCKID WHERE MODA.JOB = ? AND MODA.QTY IS NOT NULL "
        "ORDER BY MODA.JOB, STOCK.STOCKID");
    for (auto _ : state) {
        int n = 0;
        // Both statements are prepared anew on each iteration and read forward only. n counts the
        // rows of the two together.
        for (const QString &sql : {labour, material}) {
            QSqlQuery q(c);
            q.setForwardOnly(true);
            q.prepare(sql);
            q.addBindValue(kJob);
            q.exec();
            while (q.next())
                ++n;
        }
        benchmark::DoNotOptimize(n);
    }
}

void BM_JobCostView_Filled(benchmark::State &state)
{
    shop();
    cost::JobCostView view(true);
    view.resize(900, 560);
    // The job is put into the view's picker named cboJob2 before timing, so each iteration only
    // refreshes it.
    view.findChild<viewkit::JobPicker *>(QStringLiteral("cboJob2"))->putJob(kJob);
    for (auto _ : state)
        view.refreshView();
    state.counters["rows"] = double(view.detailRows().size());
}

void BM_PostJob_5000Lines(benchmark::State &state)
{
    Shop &s = shop();
    cost::PostingRequest req{checkedJobNumber(kJob).number, {}, QString(), QDate(2007, 8, 27), {}};
    // getPostedDb fills req.postedDbPath. If it reports a failure, the benchmark is skipped before
    // any posting.
    if (const Outcome made = cost::getPostedDb(dk::state().dataDir, &req.postedDbPath); !made.ok()) {
        state.SkipWithError(made.message().toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        // The same job is posted again on every iteration, and the callback answers true each time
        // it is called. The loop stops at the first failed posting.
        const Outcome o = cost::postJobLines(*dk::state().db, req, [] { return true; });
        if (!o.ok()) {
            state.SkipWithError(o.message().toUtf8().constData());
            break;
        }
    }
}

void BM_LocationReport_AllOpenJobs(benchmark::State &state)
{
    Shop &s = shop();
    const QString pdf = s.dir + QStringLiteral("location.pdf");
    int open = 0;
    for (auto _ : state) {
        cost::JobStatusView view;
        // The output file is set before choosePrinter. Each iteration overwrites the same PDF in
        // the shop's folder.
        view.reportControl().printer()->setOutputFileName(pdf);
        view.choosePrinter();
        view.runReport();
        // This count of open jobs includes kJob, which was inserted with STATUS 0.
        open = int(dk::state().db->scalar(QStringLiteral("SELECT COUNT(*) FROM JOBLOG WHERE STATUS = 0")).toInt());
    }
    state.counters["open_jobs"] = open;
    state.counters["prompts"] = s.prompter.messages().size();
}

} // namespace

BENCHMARK(BM_JobCost_OneJobOf5000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JobCost_SameSqlBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JobCostView_Filled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostJob_5000Lines)->Unit(benchmark::kMillisecond);
// Only three iterations are run, since each one prints the report over every open job.
BENCHMARK(BM_LocationReport_AllOpenJobs)->Unit(benchmark::kMillisecond)->Iterations(3);
