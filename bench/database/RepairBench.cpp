// Repair and compaction of a shop of realistic size: time and peak memory.
#include "ShopGenerator.h"
#include "SideBySide.h"

#include "database/ProgramState.h"
#include "database/Repair.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <cstdio>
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
        dk::state().dbPath = path;
        dk::state().dataDir = QFileInfo(path).absolutePath() + '/';
        state.ResumeTiming();
        if (!repairDataFile(path, false))
            state.SkipWithError("repair failed");
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_RepairDataFile)->Unit(benchmark::kMillisecond)->Iterations(1);

// The cached shop after a mass delete (the terminal transactions before
// 2023), made once beside it.
QString massDeletedShop()
{
    const QString path = QFileInfo(bench::cachedShop()).absolutePath() + QStringLiteral("/compact-source.mdb");
    if (QFileInfo::exists(path))
        return path;
    const QString part = bench::copyOfCachedShop(QStringLiteral("compact-source.mdb.part"));
    {
        auto db = db::Database::open(part);
        db->exec(QStringLiteral("DELETE FROM MODA WHERE DATE < '2023-01-01'"));
        db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    for (const char *ext : {"-wal", "-shm"})
        QFile::remove(part + QLatin1String(ext));
    QFile::rename(part, path);
    return path;
}

// What a compacted file holds: its terminal transactions.
double transactionsIn(const QString &path)
{
    return db::Database::open(path)->scalar(QStringLiteral("SELECT COUNT(*) FROM MODA")).toDouble();
}

// The floor of compaction: a backup copy, the engine's VACUUM INTO a new
// file, the new file in the old one's place, the backup removed.
double compactByHand(const QString &path)
{
    const QString bak = path + QStringLiteral(".floor.bak"), work = path + QStringLiteral(".floor.tmp");
    QFile::remove(bak);
    QFile::remove(work);
    QFile::copy(path, bak);
    db::Database::open(path, db::Database::Mode::Private)->exec(QStringLiteral("VACUUM INTO ?"), {work});
    std::rename(QFile::encodeName(work).constData(), QFile::encodeName(path).constData());
    QFile::remove(bak);
    return transactionsIn(path);
}

void BM_CompactAfterMassDelete(benchmark::State &state)
{
    const QString source = massDeletedShop();
    const QString path = QFileInfo(source).absolutePath() + QStringLiteral("/compact.mdb");
    const qint64 before = QFileInfo(source).size();
    bench::runSideBySide(state, {[&] { return compactDatabaseFile(path).ok ? transactionsIn(path) : -1.0; },
                                 [&] { return compactByHand(path); },
                                 [&] {
                                     for (const char *ext : {"", "-wal", "-shm"})
                                         QFile::remove(path + QLatin1String(ext));
                                     QFile::copy(source, path);
                                 }});
    state.counters["before_MB"] = before / 1048576.0;
    state.counters["after_MB"] = QFileInfo(path).size() / 1048576.0;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_CompactAfterMassDelete)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
