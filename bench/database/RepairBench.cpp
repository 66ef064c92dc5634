// Repair and compaction of a shop of realistic size: time and peak memory.
#include "ShopGenerator.h"

#include "database/ProgramState.h"
#include "database/Repair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

using namespace dk;

namespace {

// Peak resident memory of this process so far, in megabytes.
double peakMegabytes()
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}


void BM_RepairDataFile(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = bench::copyOfCachedShop(QStringLiteral("repair.mdb"));
        dk::state().gDBPath = path;
        dk::state().gDataDir = QFileInfo(path).absolutePath() + '/';
        state.ResumeTiming();
        if (!RepairDataFile(path, false))
            state.SkipWithError("repair failed");
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_RepairDataFile)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CompactAfterMassDelete(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = bench::copyOfCachedShop(QStringLiteral("compact.mdb"));
        {
            auto db = db::Database::open(path);
            db->exec(QStringLiteral("DELETE FROM MODA WHERE DATE < '2023-01-01'"));
            db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        const qint64 before = QFileInfo(path).size();
        state.ResumeTiming();
        const RepairOutcome out = compactDatabaseFile(path);
        state.PauseTiming();
        if (!out.ok)
            state.SkipWithError("compaction failed");
        state.counters["before_MB"] = before / 1048576.0;
        state.counters["after_MB"] = QFileInfo(path).size() / 1048576.0;
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_CompactAfterMassDelete)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
