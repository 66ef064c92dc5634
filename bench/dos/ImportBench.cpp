// The refreshes and the full import from a DOS folder of a large shop
// (stock.dat of 10,000 items, Job.log of 20,000 jobs, today's day file of
// 10,000 lines, detail files of the 300 jobs booked today) into the
// generated shop database (10,000 jobs, a million labour lines and a million
// transactions). Peak memory is the process's; run one benchmark per
// process (--benchmark_filter) to read it for that benchmark alone.
#include "DosGenerator.h"
#include "ShopGenerator.h"

#include "database/ProgramState.h"
#include "dos/import/DosImport.h"
#include "dos/import/Refresh.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/testing/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

const QDate kDay(2026, 11, 30);

double peakMegabytes()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

class NullSplash : public dk::dosimport::SplashFeedback {
public:
    void setStatus(const QString &) override {}
    void setRange(int, int) override {}
    void setValue(int) override {}
    void hideProgress() override {}
    void remove() override {}
    bool bringBack() override { return true; }
};

dk::test::ScriptedPrompter &prompter()
{
    static dk::test::ScriptedPrompter p;
    return p;
}

// A fresh copy of the shop with the program state pointing at it.
void freshShop(const char *name)
{
    static dk::FixedClock clock(QDateTime(kDay, QTime(14, 0)));
    dk::installClock(&clock);
    dk::installPrompter(&prompter());
    auto &s = dk::state();
    s.gDB.reset();
    s.gDBPath = dk::bench::copyOfCachedShop(QString::fromLatin1(name));
    s.gDataDir = QFileInfo(s.gDBPath).absolutePath() + '/';
    s.gDOSDir = dk::bench::cachedDosFolder(kDay);
    s.gMode = 1;
    s.gDB = dk::db::Database::open(s.gDBPath);
}

void StartupRefresh(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        freshShop("import-bench-startup.mdb");
        state.ResumeTiming();
        NullSplash splash;
        const auto r = dk::dosimport::LoadData(splash);
        if (!r.error.isEmpty() || r.endProgram)
            state.SkipWithError(qPrintable(r.error + prompter().lastMessage()));
    }
    state.counters["peak_rss_MB"] = peakMegabytes();
}

void PeriodicRefresh(benchmark::State &state)
{
    freshShop("import-bench-periodic.mdb");
    NullSplash splash;
    dk::dosimport::LoadData(splash); // the start-up refresh has run before the first tick
    for (auto _ : state) {
        const auto run = dk::dosimport::runPeriodicLoads(dk::state().gDBPath, dk::state().gDOSDir, kDay, true);
        if (!run.committed)
            state.SkipWithError(qPrintable(run.errors));
    }
    state.counters["peak_rss_MB"] = peakMegabytes();
}

void FullImport(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        freshShop("import-bench-full.mdb");
        for (const QString &f : QDir(dk::state().gDataDir).entryList({QStringLiteral("hvdata.*")}))
            QFile::remove(dk::state().gDataDir + f);
        prompter().clear();
        prompter().answer(dk::Prompter::Answer::Ok);
        state.ResumeTiming();
        dk::dosimport::ImportDataFiles([] { return true; });
        if (!prompter().lastMessage().startsWith(QStringLiteral("Data files imported.")))
            state.SkipWithError(qPrintable(prompter().lastMessage()));
    }
    state.counters["peak_rss_MB"] = peakMegabytes();
}

} // namespace

BENCHMARK(StartupRefresh)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PeriodicRefresh)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(FullImport)->Unit(benchmark::kMillisecond)->Iterations(1);
