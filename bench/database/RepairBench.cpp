// Repair and compaction of a shop of realistic size: time and peak memory.
#include "ShopGenerator.h"
#include "SideBySide.h"

#include "database/ProgramState.h"
#include "database/Repair.h"
#include "platform/db/Database.h"
#include "platform/db/PageSalvage.h"
#include "platform/testing/FolderWatch.h"
#include "platform/testing/MachineTempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sqlite3.h>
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


// The machine's temporary folder, watched: the files the program's side
// of a benchmark makes there (the engine removes its work files the moment
// it opens them, so they are counted as they are made). The repair needs
// none: its work stays in the data file's folder.
class TempFilesMade {
public:
    TempFilesMade() : m_temp(m_folder.path()), m_watch(m_folder.path()) {}
    // Runs the program's side, counting what it made there.
    template <typename Work>
    double during(Work work)
    {
        const qsizetype before = m_watch.made().size();
        const double result = work();
        m_count += m_watch.made().size() - before;
        return result;
    }
    double count() const { return double(m_count); }

private:
    QTemporaryDir m_folder;
    test::MachineTempFolder m_temp;
    test::FolderWatch m_watch;
    qsizetype m_count = 0;
};

// Rows of every table of a file, counted through the tables themselves.
double rowsIn(const QString &path)
{
    auto db = db::Database::open(path, db::Database::Mode::Private);
    double rows = 0;
    for (const QString &t : db->tableNames())
        rows += db->scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" NOT INDEXED").arg(t)).toDouble();
    return rows;
}

// A copy written into a database file with the engine's own online copy,
// in one step and one transaction: the one sound way for a result to take
// the file's place while others may have the file open (the file keeps its
// inode; a rename would leave them writing into a file that is gone).
bool writeIntoFile(const QString &copy, const QString &file)
{
    sqlite3 *from = nullptr, *into = nullptr;
    bool done = sqlite3_open_v2(QFile::encodeName(copy).constData(), &from, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                sqlite3_open_v2(QFile::encodeName(file).constData(), &into, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (done) {
        sqlite3_backup *b = sqlite3_backup_init(into, "main", from, "main");
        done = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
        done = b && sqlite3_backup_finish(b) == SQLITE_OK && done;
    }
    sqlite3_close_v2(from);
    sqlite3_close_v2(into);
    return done;
}

// The floor of the repair of a sound file: what the repair must do, done
// with the engine alone: the engine's check of the file, its copy (VACUUM
// INTO), the engine's full check of the copy (with the same cache), the
// copy written into the file, the copy removed. A sound file gives the
// repair nothing to keep a backup for: the floor takes none.
double repairByHand(const QString &path)
{
    const QString work = path + QStringLiteral(".floor.tmp");
    QFile::remove(work);
    {
        auto src = db::Database::open(path, db::Database::Mode::Private);
        if (src->scalar(QStringLiteral("PRAGMA main.quick_check")).toString() != QLatin1String("ok"))
            return -1;
        src->exec(QStringLiteral("VACUUM INTO ?"), {work});
    }
    {
        auto copy = db::Database::open(work, db::Database::Mode::Private, db::Database::Journal::AsItIs);
        copy->exec(QStringLiteral("PRAGMA cache_size = -131072"));
        if (copy->scalar(QStringLiteral("PRAGMA main.integrity_check")).toString() != QLatin1String("ok"))
            return -1;
    }
    if (!writeIntoFile(work, path))
        return -1;
    QFile::remove(work);
    return rowsIn(path);
}

// The repair of a sound shop: the file's own check, the engine's copy, the
// full check of the copy. Beside it, its floor.
void BM_RepairDataFile(benchmark::State &state)
{
    const QString source = bench::cachedShop();
    const QString path = QFileInfo(source).absolutePath() + QStringLiteral("/repair.mdb");
    dk::state().dbPath = path;
    dk::state().dataDir = QFileInfo(path).absolutePath() + '/';
    TempFilesMade temp;
    bench::runSideBySide(state, {[&] { return temp.during([&] { return repairDataFile(path, false) ? rowsIn(path) : -1.0; }); },
                                 [&] { return repairByHand(path); },
                                 [&] {
                                     for (const char *ext : {"", "-wal", "-shm"})
                                         QFile::remove(path + QLatin1String(ext));
                                     QFile::copy(source, path);
                                 }});
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["temp_files"] = temp.count();
}
BENCHMARK(BM_RepairDataFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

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

// The floor of compaction: the engine's own compaction of the file in
// place (VACUUM: a compact copy written back into the file as one
// transaction). A compaction keeps no backup of a file it only reads until
// its result is written: the floor takes none.
double compactByHand(const QString &path)
{
    db::Database::open(path, db::Database::Mode::Private)->exec(QStringLiteral("VACUUM"));
    return transactionsIn(path);
}

void BM_CompactAfterMassDelete(benchmark::State &state)
{
    const QString source = massDeletedShop();
    const QString path = QFileInfo(source).absolutePath() + QStringLiteral("/compact.mdb");
    const qint64 before = QFileInfo(source).size();
    TempFilesMade temp;
    bench::runSideBySide(state, {[&] { return temp.during([&] { return compactDatabaseFile(path).ok ? transactionsIn(path) : -1.0; }); },
                                 [&] { return compactByHand(path); },
                                 [&] {
                                     for (const char *ext : {"", "-wal", "-shm"})
                                         QFile::remove(path + QLatin1String(ext));
                                     QFile::copy(source, path);
                                 }});
    state.counters["before_MB"] = before / 1048576.0;
    state.counters["after_MB"] = QFileInfo(path).size() / 1048576.0;
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["temp_files"] = temp.count();
}
BENCHMARK(BM_CompactAfterMassDelete)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// A leaf of JOB amid the labour lines, and the row numbers on it.
struct DamagedLeaf {
    qint64 page = 0, first = 0, last = 0;
};
constexpr qint64 kPage = 4096;

DamagedLeaf middleLeafOfJob(const QString &path)
{
    DamagedLeaf leaf;
    {
        auto db = db::Database::open(path, db::Database::Mode::Private);
        const qint64 leaves = db->scalar(QStringLiteral("SELECT COUNT(*) FROM dbstat WHERE name = 'JOB' AND pagetype = 'leaf'")).toLongLong();
        leaf.page = db->scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'JOB' AND pagetype = 'leaf' ORDER BY path LIMIT 1 OFFSET ?"),
                               {leaves / 2})
                        .toLongLong();
    }
    db::PageSalvage pages;
    if (!pages.open(path))
        return leaf;
    leaf.first = db::PageSalvage::kNoHigh;
    pages.leafRows(quint32(leaf.page), [&leaf](qint64 rowid, const QVariantList &) {
        leaf.first = std::min(leaf.first, rowid);
        leaf.last = std::max(leaf.last, rowid);
    });
    return leaf;
}

// The floor of the repair of that file: the rows it still holds copied the
// cheapest sound way with the engine, from the file as it was before the
// damage (the engine cannot step past a damaged page), into a new file with
// the same schema and indexes, written into the file.
double salvageByHand(const QString &path, const QString &sound, const DamagedLeaf &leaf)
{
    const QString work = path + QStringLiteral(".floor.tmp");
    QFile::remove(work);
    {
        auto dst = db::Database::create(work, true);
        dst->attach(sound, QStringLiteral("src"));
        const db::Rows schema = dst->query(QStringLiteral("SELECT type, name, sql FROM src.sqlite_master WHERE sql IS NOT NULL AND "
                                                          "name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY type DESC"));
        db::Transaction t(*dst);
        for (const auto &o : schema) {
            if (o.text("type") != QLatin1String("table"))
                continue;
            dst->exec(o.text("sql"));
            const QString name = QStringLiteral("\"%1\"").arg(o.text("name"));
            if (o.text("name") == QLatin1String("JOB")) {
                dst->exec(QStringLiteral("INSERT INTO main.JOB SELECT * FROM src.JOB WHERE rowid < ? OR rowid > ?"), {leaf.first, leaf.last});
            } else {
                dst->exec(QStringLiteral("INSERT INTO main.%1 SELECT * FROM src.%1").arg(name));
            }
        }
        for (const auto &o : schema)
            if (o.text("type") == QLatin1String("index"))
                dst->exec(o.text("sql"));
        t.commit();
        dst->detach(QStringLiteral("src"));
    }
    if (!writeIntoFile(work, path))
        return -1;
    QFile::remove(work);
    return rowsIn(path);
}

// The repair of a shop one of whose labour-line pages was written over: the
// engine copies every other table, JOB is read from its pages, and the rows
// of the damaged page are said to be lost. Beside it, its floor.
void BM_RepairOfADamagedLabourPage(benchmark::State &state)
{
    const QString source = bench::cachedShop();
    const QString path = QFileInfo(source).absolutePath() + QStringLiteral("/damaged.mdb");
    const DamagedLeaf leaf = middleLeafOfJob(source);
    bool rowsLost = false;
    TempFilesMade temp;
    bench::runSideBySide(state, {[&] {
                                     return temp.during([&] {
                                         const RepairOutcome out = repairDatabaseFile(path);
                                         rowsLost = out.rowsLost;
                                         QFile::remove(out.backupKept);
                                         return out.ok ? rowsIn(path) : -1.0;
                                     });
                                 },
                                 [&] { return salvageByHand(path, source, leaf); },
                                 [&] {
                                     for (const char *ext : {"", "-wal", "-shm"})
                                         QFile::remove(path + QLatin1String(ext));
                                     QFile::copy(source, path);
                                     QFile f(path);
                                     if (f.open(QIODevice::ReadWrite) && f.seek((leaf.page - 1) * kPage))
                                         f.write(QByteArray(kPage, '\x5a'));
                                 }});
    if (!rowsLost)
        state.SkipWithError("the rows of the damaged page were not said to be lost");
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["temp_files"] = temp.count();
}
BENCHMARK(BM_RepairOfADamagedLabourPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
