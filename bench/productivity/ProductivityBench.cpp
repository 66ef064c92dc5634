/*
 * Google Benchmark cases for the productivity reports. Pivot widgets are built, arranged and
 * painted over the cached generated shop, and one year's pivot runs side by side with a
 * hand-written floor that reaches its four grand totals in a single scan. The departmental
 * production and production analysis stores are computed and filled into a temporary result
 * database that attaches the main tables. A separate analysis shop is generated once and cached
 * beside the generated shop, and every later run reuses it.
 */
#include "ShopGenerator.h"
#include "SideBySide.h"


#include "database/NewDatabase.h"
#include "database/ProgramState.h"
#include "database/TempDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Scan.h"
#include "platform/text/HoursMinutes.h"
#include "shop/productivity/PivotStore.h"
#include "reports/productivity/PivotTableModel.h"
#include "reports/productivity/PivotWidget.h"
#include "shop/productivity/ProdAnalysisStore.h"
#include "shop/productivity/ProductionStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <functional>

using namespace dk;
using namespace dk::productivity;

namespace {

// Operation codes handed to PivotStore::load and, in yearFloor, given a charged share of zero.
const QStringList kBreakCodes{QStringLiteral("88887"), QStringLiteral("88888"), QStringLiteral("88889"), QStringLiteral("88890")};

// A shop of the generated size's employees, departments and operations with
// a year of produced quantities from the terminals (the generator writes
// none): 40 employees, each on six operations, 120,000 rows per table over
// 2026.
QString analysisShop()
{
    // Kept beside the cached shop; once the file exists it is reused as is, so changing the
    // generation below needs the file deleted.
    const QString path = QFileInfo(bench::cachedShop()).absolutePath() + QStringLiteral("/productivity-analysis.mdb");
    if (QFileInfo::exists(path))
        return path;
    // Built under a .part name and renamed only after the commit, so an interrupted build never
    // leaves a file the exists check would accept.
    const QString tmp = path + QStringLiteral(".part");
    QFile::remove(tmp);
    createNewDatabase(tmp);
    {
        auto db = db::Database::open(tmp);
        db::Transaction t(*db);
        // Departments "01" to "08", each with operations "001" to "006"; the OpCode joins both,
        // e.g. department "03" operation "002" gives "03002", with a standard of 100 times the
        // operation number.
        for (int d = 1; d <= 8; ++d) {
            const QString dept = QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
            db->exec(QStringLiteral("INSERT INTO DEPTS (DEPTID, DEPT, CostPerHour, PercentMarkup, HrsDay) VALUES (?,?,40,20,8)"),
                     {dept, QStringLiteral("Department %1").arg(d)});
            for (int o = 1; o <= 6; ++o) {
                const QString opn = QStringLiteral("%1").arg(o, 3, 10, QLatin1Char('0'));
                db->exec(QStringLiteral("INSERT INTO OPN (DEPTID, OPN, \"DESC\", PERCENT, OpCode) VALUES (?,?,?,100,?)"),
                         {dept, opn, QStringLiteral("Operation %1-%2").arg(d).arg(o), dept + opn});
                db->exec(QStringLiteral("INSERT INTO DEPTSTD (DEPTID, OPN, STD) VALUES (?,?,?)"), {dept, opn, 100.0 * o});
            }
        }
        for (int e = 1; e <= 40; ++e)
            db->exec(QStringLiteral("INSERT INTO EMPLOYEES (EMPLID, NAME, HRSPERDAY) VALUES (?,?,8)"),
                     {QStringLiteral("%1").arg(e, 2, 10, QLatin1Char('0')), QStringLiteral("Employee %1").arg(e)});
        // A fixed seed makes every build of the file hold the same rows.
        QRandomGenerator rng(2026);
        auto stdE = db->prepare(QStringLiteral("INSERT INTO EMPLSTD (EMPLID, DEPTID, OPN, STD) VALUES (?,?,?,?)"));
        auto insE = db->prepare(QStringLiteral("INSERT INTO EMPLSTDDETL (EMPLID, DEPTID, OPN, DATE, STD, TIME) VALUES (?,?,?,?,?,?)"));
        auto insD = db->prepare(QStringLiteral("INSERT INTO DEPTSTDDETL (DEPTID, OPN, DATE, STD, TIME) VALUES (?,?,?,?,?)"));
        const QDate first(2026, 1, 2);
        for (int e = 1; e <= 40; ++e) {
            const QString empl = QStringLiteral("%1").arg(e, 2, 10, QLatin1Char('0'));
            for (int k = 0; k < 6; ++k) {
                // Employee e's k-th operation falls in department 1 + (e + k) % 8, e.g. e = 7, k =
                // 2 gives 1 + 9 % 8 = 2, department "02".
                const QString dept = QStringLiteral("%1").arg(1 + (e + k) % 8, 2, 10, QLatin1Char('0'));
                const QString opn = QStringLiteral("%1").arg(1 + k, 3, 10, QLatin1Char('0'));
                stdE.exec({empl, dept, opn, 100.0 * (1 + k)});
                // 40 employees times 6 operations times 500 entries gives 120,000 rows in each
                // detail table.
                for (int d = 0; d < 500; ++d) {
                    // Days 0 to 329 after January 2, on the hour from 7 to 16.
                    const QDateTime when(first.addDays(int(rng.bounded(330))), QTime(7 + int(rng.bounded(10)), 0));
                    const int minutes = 15 + int(rng.bounded(240));
                    // The quantity runs from zero to the standard's rate over the minutes: k = 1
                    // and 90 minutes give bounded(200 * 90 / 60 + 1), i.e. 0 to 300.
                    const double qty = double(rng.bounded(100 * (1 + k) * minutes / 60 + 1));
                    insE.exec({empl, dept, opn, when, qty, minutes});
                    insD.exec({dept, opn, when, qty, minutes});
                }
            }
        }
        // All inserts go in one transaction.
        t.commit();
    }
    QFile::rename(tmp, path);
    return path;
}

// A result database as the views keep one: links to the main tables.
struct ResultDb {
    // The program state is pointed at the main database's folder (with a trailing slash) and file
    // before the temporary database is made; each listed table is then linked under its own name
    // from mainPath.
    explicit ResultDb(const QString &mainPath, const QStringList &tables)
    {
        state().dataDir = QFileInfo(mainPath).absolutePath() + QLatin1Char('/');
        state().dbPath = mainPath;
        createTempDatabase(QStringLiteral("~~"), &path);
        db = db::Database::open(path);
        for (const QString &t : tables)
            attachTable(*db, t, QStringLiteral(";DATABASE=") + mainPath, t);
    }
    // The connection is closed before its file is deleted.
    ~ResultDb()
    {
        db.reset();
        deleteTempDatabase(path);
    }
    QString path;
    std::unique_ptr<db::Database> db;
};

// The lambdas hold db by reference, so the database must outlive the widget that calls them.
PivotWidget::Loader loaderOf(db::Database &db)
{
    return [&db](const QStringList &fields, const QHash<QString, QString> &only) { return PivotStore::load(db, fields, kBreakCodes, only); };
}

PivotWidget::MemberLister membersOf(db::Database &db)
{
    return [&db](const QString &field) { return PivotStore::members(db, field); };
}

// A new pivot over the generated shop (1,000,000 labour lines over the
// years), given its arrangement (none: the standard one), read, computed and
// painted at 1200x800.
void paintPivots(benchmark::State &state, const std::function<void(PivotLayout &)> &arrange)
{
    // One connection opened outside the loop, so opening it is not timed.
    auto db = db::Database::open(bench::cachedShop());
    int rows = 0;
    for (auto _ : state) {
        // A fresh widget each iteration, so every pass reads, computes and paints from nothing.
        PivotWidget w;
        w.setLoader(loaderOf(*db), membersOf(*db));
        w.resize(1200, 800);
        // An arrangement is applied through the layout with its subtotal rule; without one, reload
        // uses the widget's standard layout.
        if (arrange) {
            PivotLayout layout = w.pivotLayout();
            arrange(layout);
            layout.applySubtotalRule();
            w.setPivotLayout(layout);
        } else {
            w.reload();
        }
        w.show();
        // grab() renders the widget to a pixmap; DoNotOptimize keeps the render from being
        // dropped.
        benchmark::DoNotOptimize(w.grab());
        rows = w.model()->rowCount();
    }
    // Rows of the last iteration's model.
    state.counters["pivot_rows"] = rows;
}

// Every entry: rows Department and Employee, columns Year, page Client.
void BM_PivotEveryEntry(benchmark::State &state)
{
    paintPivots(state, {});
}
BENCHMARK(BM_PivotEveryEntry)->Unit(benchmark::kMillisecond)->Iterations(3);

// A year's pivot: Year made a page field and set to 2025, rows Department
// and Employee, columns Quarter and Month.
void arrangeOneYear(PivotLayout &layout)
{
    layout.pages = {QStringLiteral("Year"), QStringLiteral("Client")};
    layout.rows = {QStringLiteral("Department"), QStringLiteral("Employee")};
    layout.columns = {QStringLiteral("Quarter"), QStringLiteral("Month")};
    // Only 2025 is selected for the Year page field.
    layout.pageMembers = {{QStringLiteral("Year"), QStringLiteral("2025")}};
}

// The grand total of a measure in a computed pivot.
double grandTotal(const PivotTable &t, const QString &measure)
{
    // Reads the cell in the last row and last column for the measure, falling back to 0 when that
    // cell holds no value.
    return t.value(int(t.rows.size()) - 1, int(t.columns.size()) - 1, int(t.measures.indexOf(measure))).value_or(0);
}

// A key as the engine compares its NOCASE texts; no copy when it has no
// lower-case letter.
QByteArray upperKey(QByteArrayView v)
{
    // Returns a borrowed view when nothing needs upper-casing; fromRawData does not copy, so the
    // result is valid only while the scanned row's bytes are.
    for (const char c : v)
        if (c >= 'a' && c <= 'z')
            return v.toByteArray().toUpper();
    return QByteArray::fromRawData(v.data(), v.size());
}

// The floor of the year's pivot: the same sums the cheapest sound way. The
// year's entries that count (employee, job and operation known) read in one
// scan and their four measures (charged, logged, attended and unattended
// hours) summed by department, employee and month in a hash map; nothing
// painted. Gives the sum of the four grand totals.
double yearFloor(db::Database &db, const QStringList &breakCodes, int year)
{
    struct Op {
        int dept;
        double charged; // the share of the hours charged
    };
    struct Employee {
        int index;
        double hours; // a day's
    };
    QHash<QByteArray, Employee> employees;
    QHash<QByteArray, Op> ops;
    QSet<QByteArray> jobs;
    // Employees get dense indexes in scan order (0, 1, 2, and so on) with their hours per day,
    // keyed by upper-cased id.
    db.scan(QStringLiteral("SELECT EMPLID, HRSPERDAY FROM EMPLOYEES"), {}, [&](const db::ScanRow &r) {
        employees.insert(r.text(0).toByteArray().toUpper(), {int(employees.size()), r.number(1)});
        return true;
    });
    db.scan(QStringLiteral("SELECT JOB FROM JOBLOG"), {}, [&](const db::ScanRow &r) {
        jobs.insert(r.text(0).toByteArray().toUpper());
        return true;
    });
    QHash<QByteArray, int> depts;
    // The key is DEPTID and OPN joined, as the OpCode is stored, and the inner join keeps only
    // operations whose department exists.
    db.scan(QStringLiteral("SELECT OPN.DEPTID || OPN.OPN, OPN.DEPTID, OPN.PERCENT FROM OPN INNER JOIN DEPTS ON DEPTS.DEPTID = OPN.DEPTID"), {},
            [&](const db::ScanRow &r) {
                const QByteArray code = r.text(0).toByteArray().toUpper(), dept = r.text(1).toByteArray().toUpper();
                // A department keeps the index it was first given; a new one gets the next dense
                // index, the current size.
                const int d = *depts.insert(dept, depts.value(dept, int(depts.size())));
                // The charged share is PERCENT / 100, e.g. 75 gives 0.75, except for break codes,
                // which charge nothing.
                ops.insert(code, {d, breakCodes.contains(QString::fromUtf8(code)) ? 0.0 : r.number(2) / 100});
                return true;
            });
    struct Sums {
        qint64 minutes = 0;
        double charged = 0, attended = 0, unattended = 0;
    };
    // Key layout: department index in the high 32 bits, employee index shifted by 8, month in the
    // low 8; department 2, employee 5, month 11 gives 8,589,934,592 + 1,280 + 11.
    QHash<qint64, Sums> sums; // by department, employee and month
    // Half-open range: the year's first instant included, the next year's excluded.
    db.scan(QStringLiteral("SELECT OPCODE, EMPLID, JOB, DATE, ELAPSED, SLOGINTIME, SLOGOUTTIME FROM MODA "
                           "WHERE OPCODE IS NOT NULL AND DATE >= ? AND DATE < ?"),
            {QDateTime(QDate(year, 1, 1), QTime(0, 0)), QDateTime(QDate(year + 1, 1, 1), QTime(0, 0))}, [&](const db::ScanRow &r) {
                const auto op = ops.constFind(upperKey(r.text(0)));
                const auto empl = employees.constFind(upperKey(r.text(1)));
                // Entries with an unknown operation, employee or job are skipped without counting.
                if (op == ops.constEnd() || empl == employees.constEnd() || !jobs.contains(upperKey(r.text(2))))
                    return true;
                const QByteArrayView date = r.text(3);
                // The month is taken from the 6th and 7th characters of the stored date text, e.g.
                // "2025-07-14" gives 7.
                const int month = (date[5] - '0') * 10 + (date[6] - '0');
                Sums &s = sums[(qint64(op->dept) << 32) | (empl->index << 8) | month];
                // Elapsed text that does not parse counts as zero minutes.
                const int minutes = text::storedMinutes(r.text(4)).value_or(0);
                s.minutes += minutes;
                s.charged += minutes * op->charged;
                const QByteArrayView in = r.text(5), out = r.text(6);
                if (!in.isNull() && !out.isNull()) {
                    const int from = text::storedMinutes(in).value_or(0), to = text::storedMinutes(out).value_or(0);
                    // A logout earlier than the login is taken as crossing midnight: in at 1320,
                    // out at 360 gives 360 - 1320 + 1440 = 480 minutes, or 8 hours.
                    const double attended = (to >= from ? to - from : to - from + 1440) / 60.0;
                    s.attended += attended;
                    // Unattended hours are counted per entry as the day's hours minus the attended
                    // ones, never below zero.
                    s.unattended += qMax(0.0, empl->hours - attended);
                }
                return true;
            });
    double total = 0;
    for (const Sums &s : std::as_const(sums))
        total += (s.minutes + s.charged) / 60.0 + s.attended + s.unattended;
    return total;
}

void BM_PivotOneYear(benchmark::State &state)
{
    auto db = db::Database::open(bench::cachedShop());
    int rows = 0;
    // Both callables return the sum of the grand totals of the four measures: the first from the
    // painted pivot, the second from the floor.
    bench::runSideBySide(state, {[&] {
                                     PivotWidget w;
                                     w.setLoader(loaderOf(*db), membersOf(*db));
                                     w.resize(1200, 800);
                                     PivotLayout layout = w.pivotLayout();
                                     arrangeOneYear(layout);
                                     layout.applySubtotalRule();
                                     w.setPivotLayout(layout);
                                     w.show();
                                     benchmark::DoNotOptimize(w.grab());
                                     rows = w.model()->rowCount();
                                     double total = 0;
                                     for (const QString &m : pivotMeasureCaptions())
                                         total += grandTotal(w.table(), m);
                                     return total;
                                 },
                                 [&] { return yearFloor(*db, kBreakCodes, 2025); }});
    state.counters["pivot_rows"] = rows;
}
BENCHMARK(BM_PivotOneYear)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The heaviest arrangement a user is likely to make: every job on its own
// row (rows Client and Job No), columns Year.
void BM_PivotEveryJob(benchmark::State &state)
{
    paintPivots(state, [](PivotLayout &layout) {
        // One row per job under its client, with no page fields.
        layout.rows = {QStringLiteral("Client"), QStringLiteral("Job No")};
        layout.columns = {QStringLiteral("Year")};
        layout.pages = {};
    });
}
BENCHMARK(BM_PivotEveryJob)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PivotTwoRowsOneColumnRearranged(benchmark::State &state)
{
    // Built and read once outside the loop, so only moveField's recompute is timed.
    auto db = db::Database::open(bench::cachedShop());
    PivotWidget w;
    w.setLoader(loaderOf(*db), membersOf(*db));
    w.reload();
    int flip = 0;
    for (auto _ : state) {
        // Fields already read: the engine alone.
        w.moveField(QStringLiteral("Year"), flip++ % 2 ? PivotWidget::Area::Columns : PivotWidget::Area::Rows);
        benchmark::DoNotOptimize(w.model()->rowCount());
    }
}
BENCHMARK(BM_PivotTwoRowsOneColumnRearranged)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DepartmentalProductionMonth(benchmark::State &state)
{
    ResultDb r(bench::cachedShop(), {QStringLiteral("MODA"), QStringLiteral("EMPLOYEES"), QStringLiteral("OPN"), QStringLiteral("DEPTS")});
    // The result table is made once, outside the timed loop.
    ProductionStore::createTable(*r.db);
    int rows = 0;
    for (auto _ : state) {
        // All of October 2026, with "*" for both selections; each iteration also fills the result
        // table with the list.
        const auto list = ProductionStore::compute(*r.db, {QStringLiteral("*"), QStringLiteral("*"), {QDate(2026, 10, 1), QDate(2026, 10, 31)}});
        ProductionStore::fill(*r.db, list);
        rows = list.size();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_DepartmentalProductionMonth)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProductionAnalysisEveryone(benchmark::State &state)
{
    ResultDb r(analysisShop(), {QStringLiteral("EMPLSTDDETL"), QStringLiteral("EMPLSTD"), QStringLiteral("EMPLOYEES"), QStringLiteral("OPN"),
                                QStringLiteral("DEPTS"), QStringLiteral("DEPTSTDDETL"), QStringLiteral("DEPTSTD")});
    ProdAnalysisStore::createTables(*r.db);
    QStringList empls, depts;
    // The same ids the analysis shop was generated with.
    for (int i = 1; i <= 40; ++i)
        empls << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 8; ++i)
        depts << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    // Fixed at one moment, so the analysis windows never depend on the clock.
    const AnalysisWindows w = AnalysisWindows::at(QDateTime(QDate(2026, 11, 27), QTime(16, 0)));
    int rows = 0;
    for (auto _ : state) {
        const auto e = ProdAnalysisStore::employees(*r.db, empls, w);
        const auto q = ProdAnalysisStore::equipment(*r.db, depts, w);
        ProdAnalysisStore::fill(*r.db, e, q);
        // Employee results plus equipment results.
        rows = e.size() + q.size();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ProductionAnalysisEveryone)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
