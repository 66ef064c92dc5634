// Labour bookings on the generated large shop (1,000,000 JOB lines and
// 1,000,000 MODA rows): a time-entry save and a material save, stand-alone
// and in compatible mode with the DOS write-back into a generated DOS folder
// of the same shop (a stock file of 10,000 items), and opening the labour-line
// editor on a job with 5,000 lines. Each save's own time is kept; the p95
// counters give the 95th percentile in milliseconds. The bookings in
// compatible mode run again beside the same bookings without syncs, and
// beside the same writes with the syncs their order needs, done plainly.
#include "DosGenerator.h"
#include "ShopGenerator.h"
#include "PlainSyncs.h"
#include "SideBySide.h"

#include "database/LabourTables.h"
#include "database/ProgramState.h"
#include "dos/files/DayFiles.h"
#include "dos/files/DosFile.h"
#include "dos/files/JobDetailFile.h"
#include "shop/labour/LabourLineStore.h"
#include "shop/labour/MaterialEntryStore.h"
#include "shop/labour/TimeEntryStore.h"
#include "labour/JobLinesView.h"
#include "platform/db/Database.h"
#include "platform/files/DiskSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace dk;

namespace {

// A copy of the large shop brought up to the current layout, shared by the
// benchmarks of one run.
QString shop()
{
    static QString path;
    if (path.isEmpty()) {
        path = bench::copyOfCachedShop(QStringLiteral("labour-bench.mdb"));
        auto db = db::Database::open(path);
        createJobTable(*db);
        upgradeModaId(*db);
        dk::state().dbPath = path;
        const QString dos = QFileInfo(path).absolutePath() + QStringLiteral("/labour-bench-dos/");
        QDir(dos).removeRecursively();
        QDir().mkpath(dos);
        // The DOS version's files of a large shop: a booking in compatible
        // mode moves its stock item in a stock.dat of 10,000 items and adds
        // to a day file and a job register of their size.
        const QString generated = bench::cachedDosFolder(QDate(2007, 8, 27));
        for (const QString &name : QDir(generated).entryList(QDir::Files))
            QFile::copy(generated + name, dos + name);
        dk::state().dosDir = dos;
    }
    return path;
}

void p95(benchmark::State &state, std::vector<double> &ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))];
    state.counters["max_ms"] = ms.back();
}

template <typename F>
void timed(benchmark::State &state, std::vector<double> &ms, F &&f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
}

void BM_TimeEntrySave(benchmark::State &state)
{
    auto db = db::Database::open(shop());
    labour::TimeEntryStore store(*db, {dk::state().dosDir, state.range(0) == 1, nullptr});
    std::vector<double> ms;
    int n = 0;
    for (auto _ : state) {
        const int start = 6 * 60 + (n++ % 600);
        const QString in = QStringLiteral("%1:%2").arg(start / 60, 2, 10, QLatin1Char('0')).arg(start % 60, 2, 10, QLatin1Char('0'));
        const labour::TimeEntry e{QStringLiteral("%1").arg(n % 40 + 1, 2, 10, QLatin1Char('0')), QDate(2007, 8, 27),
                                  *checkedJobNumber(QStringLiteral("%1").arg(n % 10000 + 1)).number, QStringLiteral("01002"), in,
                                  QStringLiteral("16:30")};
        Outcome o;
        timed(state, ms, [&] { o = store.save(e, QDateTime(QDate(2007, 8, 27), QTime(16, 31))); });
        if (!o)
            state.SkipWithError(o.message().toUtf8().constData());
    }
    p95(state, ms);
}
BENCHMARK(BM_TimeEntrySave)->ArgName("compatible")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_MaterialSave(benchmark::State &state)
{
    auto db = db::Database::open(shop());
    labour::MaterialEntryStore store(*db, {dk::state().dosDir, state.range(0) == 1, nullptr});
    std::vector<double> ms;
    int n = 0;
    for (auto _ : state) {
        ++n;
        const labour::MaterialEntry e{QStringLiteral("%1").arg(n % 40 + 1, 2, 10, QLatin1Char('0')),
                                      *checkedJobNumber(QStringLiteral("%1").arg(n % 10000 + 1)).number, QString::number(n % 300 + 1), QStringLiteral("2500")};
        Outcome o;
        timed(state, ms, [&] { o = store.save(e, QDateTime(QDate(2007, 8, 27), QTime(10, 0).addSecs(n))); });
        if (!o)
            state.SkipWithError(o.message().toUtf8().constData());
    }
    p95(state, ms);
}
BENCHMARK(BM_MaterialSave)->ArgName("compatible")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(300);

// What the syncs cost a booking in compatible mode: each note of the
// journal, each DOS write and the commit on the disk before the step that
// counts on it. The floor is the same booking with no sync (a power cut may
// then leave the stores in any order): the ratio is the price of the order.
// Both run on the folder the bench's shop lies in (QDir::tempPath()).
template <typename Book>
void bookedWithAndWithoutSyncs(benchmark::State &state, Book &&book)
{
    int n = 0;
    const auto once = [&](bool syncs) {
        files::setSyncsToDisk(syncs);
        const Outcome o = book(++n);
        files::setSyncsToDisk(true);
        return o.ok() ? 1.0 : 0.0;
    };
    bench::runSideBySide(state, {[&] { return once(true); }, [&] { return once(false); }, {}});
}

void BM_TimeEntrySaveSynced(benchmark::State &state)
{
    auto db = db::Database::open(shop());
    labour::TimeEntryStore store(*db, {dk::state().dosDir, true, nullptr});
    bookedWithAndWithoutSyncs(state, [&](int n) {
        const int start = 6 * 60 + (n % 600);
        const QString in = QStringLiteral("%1:%2").arg(start / 60, 2, 10, QLatin1Char('0')).arg(start % 60, 2, 10, QLatin1Char('0'));
        const labour::TimeEntry e{QStringLiteral("%1").arg(n % 40 + 1, 2, 10, QLatin1Char('0')), QDate(2007, 8, 27),
                                  *checkedJobNumber(QStringLiteral("%1").arg(n % 10000 + 1)).number, QStringLiteral("01002"), in,
                                  QStringLiteral("16:30")};
        return store.save(e, QDateTime(QDate(2007, 8, 27), QTime(16, 31)));
    });
}
BENCHMARK(BM_TimeEntrySaveSynced)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_MaterialSaveSynced(benchmark::State &state)
{
    auto db = db::Database::open(shop());
    labour::MaterialEntryStore store(*db, {dk::state().dosDir, true, nullptr});
    bookedWithAndWithoutSyncs(state, [&](int n) {
        const labour::MaterialEntry e{QStringLiteral("%1").arg(n % 40 + 1, 2, 10, QLatin1Char('0')),
                                      *checkedJobNumber(QStringLiteral("%1").arg(n % 10000 + 1)).number, QString::number(n % 300 + 1),
                                      QStringLiteral("2500")};
        return store.save(e, QDateTime(QDate(2007, 8, 27), QTime(10, 0).addSecs(n)));
    });
}
BENCHMARK(BM_MaterialSaveSynced)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

// The same bookings beside a floor that makes the same writes with the
// syncs their order needs, done plainly: the booking made by the program
// with no sync of its own, on a connection whose commits the engine syncs,
// then the notes of a journal, its name and each DOS file the booking wrote
// synced with the system's own calls, a detail file's records before its
// header is written (PlainSyncs.h). The ratio is what the
// program's way of reaching that order costs beside the plainest.
QString dosFileOf(const QString &name)
{
    return dos::dosPath(dk::state().dosDir, name);
}

// The employees' minutes files of the bench's DOS folder, found once.
QString minutesFileOf(const QString &empl)
{
    static QHash<QString, QString> files;
    if (!files.contains(empl))
        for (const QString &name : QDir(dk::state().dosDir).entryList({QStringLiteral("*.emp")}, QDir::Files))
            files.insert(name.left(name.size() - 4).right(2), dk::state().dosDir + name);
    return files.value(empl);
}

template <typename Book>
void bookedBesidePlainSyncs(benchmark::State &state, db::Database &db, Book &&book)
{
    db.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    int n = 0;
    const auto once = [&](bool plain) {
        ++n;
        files::setSyncsToDisk(!plain);
        const auto [o, notes, written, counted] = book(n);
        files::setSyncsToDisk(true);
        if (plain && o.ok())
            bench::syncAsTheOrderNeeds(QFileInfo(db.path()).absolutePath(), notes, written, counted, dos::kJobDetailLength);
        return o.ok() ? 1.0 : 0.0;
    };
    bench::runSideBySide(state, {[&] { return once(false); }, [&] { return once(true); }, {}});
}

struct Booked {
    Outcome outcome;
    int notes = 0;
    QStringList written;
    QStringList counted; // those of them whose header counts the records the booking added
};

// The job's detail file, where it holds a header already: the booking then
// writes its records, and its header after them (a new file gets both in
// one write).
QStringList countedBefore(const QString &detail)
{
    return QFileInfo(detail).size() >= dos::kJobDetailLength ? QStringList{detail} : QStringList{};
}

void BM_TimeEntrySaveBesidePlainSyncs(benchmark::State &state)
{
    auto db = db::Database::open(shop());
    labour::TimeEntryStore store(*db, {dk::state().dosDir, true, nullptr});
    const QDate day(2007, 8, 27);
    bookedBesidePlainSyncs(state, *db, [&](int n) {
        const int start = 6 * 60 + (n % 600);
        const QString in = QStringLiteral("%1:%2").arg(start / 60, 2, 10, QLatin1Char('0')).arg(start % 60, 2, 10, QLatin1Char('0'));
        const QString empl = QStringLiteral("%1").arg(n % 40 + 1, 2, 10, QLatin1Char('0'));
        const JobNumber job = *checkedJobNumber(QStringLiteral("%1").arg(n % 10000 + 1)).number;
        const labour::TimeEntry e{empl, day, job, QStringLiteral("01002"), in, QStringLiteral("16:30")};
        // Its DOS writes: the day file's line, the job's detail record, the employee's minutes.
        const QString detail = dosFileOf(dos::jobDetailName(job.text()));
        const QStringList counted = countedBefore(detail);
        return Booked{store.save(e, QDateTime(day, QTime(16, 31))), 3, {dosFileOf(dos::modaFileName(day)), detail, minutesFileOf(empl)},
                      counted};
    });
}
BENCHMARK(BM_TimeEntrySaveBesidePlainSyncs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_MaterialSaveBesidePlainSyncs(benchmark::State &state)
{
    auto db = db::Database::open(shop());
    labour::MaterialEntryStore store(*db, {dk::state().dosDir, true, nullptr});
    const QDate day(2007, 8, 27);
    bookedBesidePlainSyncs(state, *db, [&](int n) {
        const JobNumber job = *checkedJobNumber(QStringLiteral("%1").arg(n % 10000 + 1)).number;
        const labour::MaterialEntry e{QStringLiteral("%1").arg(n % 40 + 1, 2, 10, QLatin1Char('0')), job, QString::number(n % 300 + 1),
                                      QStringLiteral("2500")};
        // Its DOS writes: the stock item's figures, the day file's line, the
        // stock day file's line, the job's detail records.
        const QString detail = dosFileOf(dos::jobDetailName(job.text()));
        const QStringList counted = countedBefore(detail);
        return Booked{store.save(e, QDateTime(day, QTime(10, 0).addSecs(n))), 4,
                      {dosFileOf(QStringLiteral("stock.dat")), dosFileOf(dos::modaFileName(day)), dosFileOf(dos::invFileName(day)), detail},
                      counted};
    });
}
BENCHMARK(BM_MaterialSaveBesidePlainSyncs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

// A job with 5,000 lines: the editor's header and lines, and the whole view
// showing the job.
const QString kBigJob = QStringLiteral("00099990");

void ensureBigJob()
{
    auto db = db::Database::open(shop());
    if (db->scalar(QStringLiteral("SELECT count(*) FROM JOB WHERE JOB = ?"), {kBigJob}).toInt() >= 5000)
        return;
    db::Transaction t(*db);
    db->exec(QStringLiteral("INSERT INTO JOBLOG (JOB, \"DESC\", ACCTNAME, QTY, STATUS) VALUES (?, 'Catalogue, 5,000 lines', 'BENCH', 1000, 0)"),
             {kBigJob});
    db::Statement ins = db->prepare(QStringLiteral("INSERT INTO JOB (JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE) "
                                                   "VALUES (?,?,?,?,?,'01:00','02002')"));
    for (int i = 0; i < 5000; ++i)
        ins.exec({kBigJob, QDate(2007, 1, 1).addDays(i % 300), QStringLiteral("%1").arg(i % 40 + 1, 2, 10, QLatin1Char('0')),
                  QTime(8, 0), QTime(9, 0)});
    t.commit();
}

void BM_LineEditorOpen(benchmark::State &state)
{
    ensureBigJob();
    labour::JobLinesView view;
    for (auto _ : state) {
        view.showJob(QStringLiteral("00000001"));
        const auto t0 = std::chrono::steady_clock::now();
        view.showJob(kBigJob);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["lines"] = double(view.records().count());
}
BENCHMARK(BM_LineEditorOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
