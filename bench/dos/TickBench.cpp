// The periodic refresh tick on the large shop (Job.log of 20,000 jobs,
// today's day file of 10,000 lines, detail files of the 300 jobs booked
// today, against the generated database of 10,000 jobs, a million labour
// lines and a million transactions), each beside its floor in the same run:
// the same files read and every record matched against its row, the
// cheapest sound way (TickFloor). Time is the program's; floor_ms is the
// floor's, ratio = program / floor. BM_WindowBlocked runs the tick as the main
// window does, with its loads on a thread of their own, and measures the
// longest stretch the window's thread went without running its events.
#include "BenchShop.h"
#include "DosGenerator.h"
#include "ShopGenerator.h"
#include "TickFloor.h"

#include "database/ProgramState.h"
#include "dos/files/DosFormat.h"
#include "dos/files/JobDetailFile.h"
#include "dos/files/JobRegister.h"
#include "dos/load/LoadMemo.h"
#include "dos/load/PeriodicLoads.h"
#include "dos/load/DosLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

using namespace dk;
using dk::bench::FloorCount;

QDate day()
{
    return bench::dosBenchDay();
}

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// A copy of the generated DOS folder of its own, for the benchmarks that change it.
QString privateDosFolder(const QString &name)
{
    const QString from = bench::cachedDosFolder(day());
    const QString to = QDir::tempPath() + QStringLiteral("/dravick-bench/") + name + QLatin1Char('/');
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QString &f : QDir(from).entryList(QDir::Files))
        QFile::copy(from + f, to + f);
    return to;
}

// The full load a station's start-up refresh makes, bringing db in step
// with the folder; with a memo, the memo learns the files.
void loadEverything(const QString &dbPath, const QString &dosDir, dosimport::LoadMemo *memo)
{
    dosimport::DosLoader c;
    c.DosDir = dosDir;
    dosimport::runRefreshLoads(c, {dbPath, dosDir, day(), true, true}, memo);
}

// What the DOS side does between two ticks: one job's record changed, and
// bookings of today's jobs added to the day file and to their detail files.
class DosStation {
public:
    explicit DosStation(const QString &folder) : m_folder(folder) {}

    void work(int bookings)
    {
        ++m_round;
        QFile log(m_folder + QStringLiteral("Job.log"));
        log.open(QIODevice::ReadWrite);
        log.seek(qint64(1 + (m_round * 7919) % 20000) * dos::kJobLogLength + 124);
        log.write(QStringLiteral("CHANGED %1").arg(m_round, 6, 10, QLatin1Char('0')).toLatin1());
        log.close();
        QFile dayFile(m_folder + QStringLiteral("moda") + dos::dayFileSuffix(day()));
        dayFile.open(QIODevice::Append);
        for (int b = 0; b < bookings; ++b) {
            const int job = 20000 - (m_round * 31 + b * 17) % 300;
            const int minute = (m_round * 13 + b) % 1380;
            const QByteArray empl = QByteArray::number(1 + b % 40).rightJustified(2, '0');
            const QByteArray start = QByteArray::number(minute / 60).rightJustified(2, '0') + ':' + QByteArray::number(minute % 60).rightJustified(2, '0');
            const QByteArray end = QByteArray::number(minute / 60 + 1).rightJustified(2, '0') + ':' + QByteArray::number(minute % 60).rightJustified(2, '0');
            const QByteArray number = QByteArray::number(job).rightJustified(8, '0');
            QByteArray line(46, ' ');
            line.replace(0, 4, empl + empl).replace(5, 5, start).replace(11, 5, end).replace(17, 5, "01:00").replace(23, 8, number).replace(32, 5, "01001");
            dayFile.write(line + "\r\n");
            appendDetail(number, empl, start, end);
        }
    }

private:
    void appendDetail(const QByteArray &job, const QByteArray &empl, const QByteArray &start, const QByteArray &end)
    {
        QFile f(m_folder + QString::fromLatin1(job) + QStringLiteral(".dat"));
        f.open(QIODevice::ReadWrite);
        QByteArray all = f.readAll();
        const int last = all.left(dos::kJobDetailLength).trimmed().toInt() + 1;
        QByteArray rec(dos::kJobDetailLength, ' ');
        rec.replace(0, 4, empl + empl).replace(4, 8, dos::dateText(day()).toLatin1()).replace(12, 5, start).replace(17, 5, end)
            .replace(22, 5, "01:00").replace(27, 5, "01001");
        all = dos::lastRecordHeader(last, dos::kJobDetailLength) + all.mid(dos::kJobDetailLength) + rec;
        f.seek(0);
        f.write(all);
    }

    QString m_folder;
    int m_round = 0;
};

// Runs the program's tick and then its floor in each iteration (after
// before, which is not timed), times each, and checks them with check (an
// error text, "" when they agree). The benchmark's time is the program's;
// floor_ms and ratio are counters.
struct SideBySide {
    std::function<void()> before;
    std::function<dosimport::RefreshRun()> program;
    std::function<FloorCount()> floor;
    std::function<QString(const dosimport::RefreshRun &, const FloorCount &)> check;
};

void sideBySide(benchmark::State &state, const SideBySide &s)
{
    double programMs = 0, floorMs = 0;
    int runs = 0;
    for (auto _ : state) {
        if (s.before)
            s.before();
        QElapsedTimer clock;
        clock.start();
        const dosimport::RefreshRun run = s.program();
        const double tick = msSince(clock);
        clock.restart();
        const FloorCount count = s.floor();
        floorMs += msSince(clock);
        programMs += tick;
        ++runs;
        state.SetIterationTime(tick / 1000);
        state.counters["floor_records"] = double(count.records);
        state.counters["floor_written"] = double(count.written);
        if (const QString error = s.check(run, count); !error.isEmpty())
            state.SkipWithError(qPrintable(error));
    }
    state.counters["program_ms"] = programMs / runs;
    state.counters["floor_ms"] = floorMs / runs;
    state.counters["ratio"] = programMs / floorMs;
}

// Nothing changed since the last tick: the program's tick finds every file
// as it was; the floor reads the files and matches every record.
void BM_TickNothingChanged(benchmark::State &state)
{
    bench::freshDosShop("tick-bench-unchanged.mdb");
    const QString dbPath = dk::state().dbPath, dosDir = dk::state().dosDir;
    dosimport::LoadMemo memo;
    loadEverything(dbPath, dosDir, &memo);
    auto floorDb = db::Database::open(dbPath);
    sideBySide(state, {.program = [&] { return dosimport::runPeriodicLoads(dbPath, dosDir, day(), true, &memo); },
                       .floor = [&] { return bench::tickFloor(*floorDb, dosDir, day(), false); },
                       .check = [](const dosimport::RefreshRun &run, const FloorCount &floor) {
                           return run.unchanged && floor.matched == floor.records ? QString()
                                                                                  : QStringLiteral("a change was found where there is none");
                       }});
}

// Between ticks the DOS side changed one job and booked 20 lines: the
// program's tick on one copy of the shop, the floor (writing what differs)
// on another; both come out the same.
void BM_TickWithChanges(benchmark::State &state)
{
    bench::freshDosShop("tick-bench-changes-floor.mdb");
    const QString floorPath = dk::state().dbPath;
    bench::freshDosShop("tick-bench-changes.mdb");
    const QString dbPath = dk::state().dbPath;
    const QString dosDir = privateDosFolder(QStringLiteral("dos-tick-changes"));
    dosimport::LoadMemo memo;
    loadEverything(dbPath, dosDir, &memo);
    loadEverything(floorPath, dosDir, nullptr);
    auto programDb = db::Database::open(dbPath);
    auto floorDb = db::Database::open(floorPath);
    DosStation station(dosDir);
    sideBySide(state, {.before = [&] { station.work(int(state.range(0))); },
                       .program = [&] { return dosimport::runPeriodicLoads(dbPath, dosDir, day(), true, &memo); },
                       .floor = [&] { return bench::tickFloor(*floorDb, dosDir, day(), true); },
                       .check = [&](const dosimport::RefreshRun &run, const FloorCount &floor) {
                           if (!run.committed || floor.written == 0)
                               return QStringLiteral("nothing was loaded: ") + run.errors;
                           const QString program = bench::tickCounts(*programDb, day()), floors = bench::tickCounts(*floorDb, day());
                           return program == floors ? QString() : QStringLiteral("the program and the floor differ: %1 / %2").arg(program, floors);
                       }});
}

// A tick with nothing remembered (the first after a full import, or with
// every file new to this station): every file is read and every record
// compared, as the floor does.
void BM_TickComparingEverything(benchmark::State &state)
{
    bench::freshDosShop("tick-bench-cold.mdb");
    const QString dbPath = dk::state().dbPath, dosDir = dk::state().dosDir;
    loadEverything(dbPath, dosDir, nullptr);
    auto floorDb = db::Database::open(dbPath);
    sideBySide(state, {.program = [&] { return dosimport::runPeriodicLoads(dbPath, dosDir, day(), true, nullptr); },
                       .floor = [&] { return bench::tickFloor(*floorDb, dosDir, day(), false); },
                       .check = [](const dosimport::RefreshRun &run, const FloorCount &floor) {
                           return run.committed && floor.matched == floor.records ? QString()
                                                                                  : QStringLiteral("a change was found where there is none");
                       }});
}

// The tick as the main window runs it: started on the window's thread, its
// loads on their own, landing back on the window's thread. A timer of 1 ms
// on the window's thread stands for the window's events; the longest gap
// between two of its beats, from the start to the landing, is how long the
// tick kept the window from its events. Arg: 0 nothing changed, 1 the DOS
// side booked 20 lines, 2 nothing remembered, 3 the same on the window's
// thread alone (as the tick ran before: the window waits for all of it).
// Second arg 1: the window also saves (a one-row write in a transaction of
// its own on the window's connection) 5 ms into the tick, while the tick
// reads, and then once a second, as a user saving while the tick runs; a
// save that waits for the tick's writes keeps the window from its events
// too. longest_save_ms is the longest save.
void BM_WindowBlocked(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const bool saving = state.range(1) != 0;
    bench::freshDosShop("tick-bench-window.mdb");
    if (kind == 1)
        dk::state().dosDir = privateDosFolder(QStringLiteral("dos-tick-window"));
    bench::NullSplash splash;
    dosimport::loadData(splash);
    DosStation station(dk::state().dosDir);
    bench::benchPrompter().clear();
    double longest = 0, longestSave = 0, total = 0;
    int runs = 0;
    for (auto _ : state) {
        if (kind == 1)
            station.work(20);
        if (kind >= 2)
            dosimport::forgetLoadedFiles();
        QElapsedTimer clock;
        clock.start();
        double last = 0, gap = 0;
        bool landed = false;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const double now = msSince(clock);
            gap = std::max(gap, now - last);
            last = now;
        });
        beat.start(1);
        QTimer saves;
        QObject::connect(&saves, &QTimer::timeout, [&] {
            QElapsedTimer saveClock;
            saveClock.start();
            db::Transaction save(*dk::state().db);
            dk::state().db->exec(QStringLiteral("UPDATE CONCUR SET OPCODE = OPCODE WHERE RECNUM = 1"));
            save.commit();
            longestSave = std::max(longestSave, msSince(saveClock));
            saves.setInterval(1000);
        });
        if (saving)
            saves.start(5);
        if (kind == 3) {
            dosimport::periodicRefresh();
            landed = true;
        } else {
            dosimport::startPeriodicRefresh([&](bool) { landed = true; });
        }
        gap = std::max(gap, msSince(clock) - last);
        last = msSince(clock);
        while (!landed)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        gap = std::max(gap, msSince(clock) - last);
        const double tick = msSince(clock);
        state.SetIterationTime(tick / 1000);
        longest = std::max(longest, gap);
        total += tick;
        ++runs;
        if (!bench::benchPrompter().messages().isEmpty())
            state.SkipWithError(qPrintable(bench::benchPrompter().lastMessage()));
    }
    state.counters["longest_block_ms"] = longest;
    if (saving)
        state.counters["longest_save_ms"] = longestSave;
    state.counters["tick_ms"] = total / runs;
}

} // namespace

BENCHMARK(BM_TickNothingChanged)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_TickWithChanges)->Arg(20)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_TickComparingEverything)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);
BENCHMARK(BM_WindowBlocked)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
