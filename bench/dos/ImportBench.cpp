// The refreshes and the full import from a DOS folder of a large shop
// (stock.dat of 10,000 items, Job.log of 20,000 jobs, today's day file of
// 10,000 lines, detail files of the 300 jobs booked today) into the
// generated shop database (10,000 jobs, a million labour lines and a million
// transactions). Peak memory is the process's; run one benchmark per
// process (--benchmark_filter) to read it for that benchmark alone.
#include "BenchShop.h"

#include "database/ProgramState.h"
#include "dos/import/DosImport.h"
#include "dos/import/Refresh.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

using dk::bench::benchPrompter;
using dk::bench::freshDosShop;
using dk::bench::NullSplash;
using dk::bench::peakMegabytes;

void startupRefresh(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        freshDosShop("import-bench-startup.mdb");
        state.ResumeTiming();
        NullSplash splash;
        const auto r = dk::dosimport::loadData(splash);
        if (!r.failure || r.endProgram)
            state.SkipWithError(qPrintable(r.failure.message() + benchPrompter().lastMessage()));
    }
    state.counters["peak_rss_MB"] = peakMegabytes();
}

// A periodic tick that compares every file with the database (nothing
// remembered of the files; TickBench runs the ticks that remember).
void periodicRefresh(benchmark::State &state)
{
    freshDosShop("import-bench-periodic.mdb");
    NullSplash splash;
    dk::dosimport::loadData(splash); // the start-up refresh has run before the first tick
    for (auto _ : state) {
        const auto run = dk::dosimport::runPeriodicLoads(dk::state().dbPath, dk::state().dosDir, dk::bench::dosBenchDay(), true);
        if (!run.committed)
            state.SkipWithError(qPrintable(run.errors));
    }
    state.counters["peak_rss_MB"] = peakMegabytes();
}

void fullImport(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        freshDosShop("import-bench-full.mdb");
        for (const QString &f : QDir(dk::state().dataDir).entryList({QStringLiteral("hvdata.*")}))
            QFile::remove(dk::state().dataDir + f);
        benchPrompter().clear();
        benchPrompter().answer(dk::Prompter::Answer::Ok);
        state.ResumeTiming();
        dk::dosimport::importDataFiles([] { return true; });
        if (!benchPrompter().lastMessage().startsWith(QStringLiteral("Data files imported.")))
            state.SkipWithError(qPrintable(benchPrompter().lastMessage()));
    }
    state.counters["peak_rss_MB"] = peakMegabytes();
}

} // namespace

BENCHMARK(startupRefresh)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(periodicRefresh)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(fullImport)->Unit(benchmark::kMillisecond)->Iterations(1);
