// Browsing by key on the generated shop: a job register of 20,000 jobs, a
// labour table of 1,000,000 lines and one job with 5,000 lines. Measures the
// record source's first page and each page move (the next page by key, the
// last and the first page), and a record view's first paint and its moves
// by key (PgDn across a page, End, Home), through the program's database.
#include "ShopGenerator.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "viewkit/MaintenanceView.h"
#include "shop/RecordSource.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <benchmark/benchmark.h>

namespace {

const QString kBigJob = QStringLiteral("00900001");

// The shop, copied once per run, with one job of 5,000 lines added.
const QString &shopPath()
{
    static const QString path = [] {
        dk::bench::ShopSize size;
        size.jobs = 20000;
        size.jobLines = 1000000;
        size.modaRows = 1000;
        const QString p = dk::bench::copyOfCachedShop(QStringLiteral("viewkit-bench.mdb"), size);
        auto db = dk::db::Database::open(p);
        dk::db::Transaction t(*db);
        // 5,000 lines copied from the generated ones, booked to one job.
        QStringList columns;
        for (const auto &r : db->query(QStringLiteral("PRAGMA table_info(JOB)")))
            if (r.text(QStringLiteral("name")) != QLatin1String("ID") && r.text(QStringLiteral("name")) != QLatin1String("JOB"))
                columns << QLatin1Char('"') + r.text(QStringLiteral("name")) + QLatin1Char('"');
        const QString list = columns.join(QStringLiteral(", "));
        db->exec(QStringLiteral("INSERT INTO JOB (JOB, %1) SELECT ?, %1 FROM JOB ORDER BY rowid LIMIT 5000").arg(list), {kBigJob});
        t.commit();
        dk::state().dbPath = p;
        return p;
    }();
    return path;
}

struct Case {
    const char *table;
    QStringList keys;
    QString where;
    QVariantList params;
};

Case caseOf(int n)
{
    switch (n) {
    case 0: return {"JOBLOG", {QStringLiteral("JOB")}, {}, {}};
    case 1: return {"JOB", {QStringLiteral("JOB")}, {}, {}};
    default: return {"JOB", {QStringLiteral("ORDERBY")}, QStringLiteral("JOB = ?"), {kBigJob}};
    }
}

void label(benchmark::State &state)
{
    static const char *names[] = {"job register 20,000", "labour lines 1,000,000", "one job's 5,000 lines"};
    state.SetLabel(names[state.range(0)]);
}

// One connection for the whole run, as the program's shared one.
struct Source {
    std::unique_ptr<dk::db::Database> db = dk::db::Database::open(shopPath());
    dk::shop::RecordSource src{[this](const std::function<void(dk::db::Database &)> &f) { f(*db); }};
    explicit Source(const Case &c) { src.setTable(QString::fromLatin1(c.table), c.keys, c.where, c.params); }
};

void BM_FirstPage(benchmark::State &state)
{
    const Case c = caseOf(int(state.range(0)));
    Source s(c);
    for (auto _ : state) {
        s.src.setTable(QString::fromLatin1(c.table), c.keys, c.where, c.params);
        s.src.requery(*s.db);
        benchmark::DoNotOptimize(s.src.currentRid());
    }
    label(state);
}

// Steps a whole page forward: 99 moves inside the page and one read of the next.
void BM_NextPage(benchmark::State &state)
{
    Source s(caseOf(int(state.range(0))));
    s.src.requery(*s.db);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            s.src.next();
        if (s.src.isLast()) {
            state.PauseTiming();
            s.src.first();
            state.ResumeTiming();
        }
    }
    label(state);
}

void BM_LastThenFirst(benchmark::State &state)
{
    Source s(caseOf(int(state.range(0))));
    s.src.requery(*s.db);
    for (auto _ : state) {
        s.src.last();
        s.src.first();
    }
    label(state);
}

// A record view over the table: made, laid out and painted.
class LinesView : public dk::viewkit::MaintenanceView {
public:
    explicit LinesView(const Case &c) : MaintenanceView(QString::fromLatin1(c.table), c.keys.first(), 0)
    {
        addField(QStringLiteral("JOB"), QStringLiteral("Job"), QStringLiteral("&Job:"), 8, 0, 0);
        if (QString::fromLatin1(c.table) == QLatin1String("JOB"))
            addField(QStringLiteral("CODE"), QStringLiteral("Code"), QStringLiteral("&Code:"), 10, 1, 0);
        else
            addField(QStringLiteral("DESC"), QStringLiteral("Desc"), QStringLiteral("&Desc:"), 40, 1, 0);
        setRecordTable(c.keys, c.where, c.params);
        finishSetup();
    }
    QStringList requiredFields() const override { return {}; }
    QString duplicateText(const dk::shop::Values &) const override { return {}; }
};

void press(QWidget *w, Qt::Key key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void BM_ViewFirstPaint(benchmark::State &state)
{
    const Case c = caseOf(int(state.range(0)));
    shopPath();
    for (auto _ : state) {
        LinesView v(c);
        v.resize(626, 480);
        benchmark::DoNotOptimize(v.grab());
    }
    label(state);
}

// PgDn a page's length (one page read), then End and Home.
void BM_ViewMoves(benchmark::State &state)
{
    const Case c = caseOf(int(state.range(0)));
    shopPath();
    LinesView v(c);
    v.resize(626, 480);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            press(&v, Qt::Key_PageDown);
        press(&v, Qt::Key_End);
        press(&v, Qt::Key_Home);
    }
    label(state);
}

} // namespace

BENCHMARK(BM_FirstPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LastThenFirst)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewFirstPaint)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewMoves)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
