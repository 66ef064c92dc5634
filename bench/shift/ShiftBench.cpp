// The shift screens on the generated large shop: one employee's day with its
// figures, the summary of every employee over a month, and the terminal
// list with 200 terminal status files.
#include "ShopGenerator.h"
#include "SideBySide.h"


#include "dos/files/TerminalFile.h"
#include "platform/db/Database.h"
#include "platform/db/Row.h"
#include "platform/db/Scan.h"
#include "platform/text/HoursMinutes.h"
#include "shop/shift/ShiftStore.h"
#include "shop/shift/TerminalStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>

using namespace dk;
using namespace dk::shift;

namespace {

db::Database &shop()
{
    static std::unique_ptr<db::Database> db = db::Database::open(bench::cachedShop());
    return *db;
}

// The busiest day of employee 01.
QDate busyDay()
{
    static const QDate day = shop()
                                 .first(QStringLiteral("SELECT DATE, COUNT(*) AS N FROM MODA WHERE EMPLID = '01' "
                                                       "GROUP BY DATE ORDER BY N DESC LIMIT 1"))
                                 ->date(QStringLiteral("DATE"));
    return day;
}

void BM_ShiftDayFigures(benchmark::State &state)
{
    const QDate day = busyDay();
    for (auto _ : state) {
        const QList<ShiftEntry> entries = shiftEntries(shop(), QStringLiteral("01"), day);
        const ShiftFigures f = shiftFigures(shop(), QStringLiteral("01"), day, entries, QStringLiteral("88887"));
        benchmark::DoNotOptimize(f.totalValue);
        state.counters["entries"] = double(entries.size());
    }
}
BENCHMARK(BM_ShiftDayFigures)->Unit(benchmark::kMillisecond);

// One employee's day as the floor sums it.
struct FloorDay {
    QByteArray day, empl;
    int logged = 0, chargeable = 0, first = 0, last = 0;
};

// The floor of a month's summary shift: the labour entries of every
// employee read by one query in the order of their days, each day's
// minutes, chargeable minutes, first start and last stop summed into its
// row as the entries come. Gives the logged minutes of all the days. (One
// query that sums the days in the engine is slower.)
double summaryFloor(db::Database &db, const QDate &from, const QDate &to, std::vector<FloorDay> &days)
{
    days.clear();
    days.reserve(size_t(from.daysTo(to) + 1) * 40);
    qint64 logged = 0;
    db.scan(QStringLiteral("SELECT MODA.DATE, MODA.EMPLID, MODA.SLOGINTIME, MODA.SLOGOUTTIME, MODA.ELAPSED, OPN.PERCENT "
                           "FROM MODA INNER JOIN EMPLOYEES ON MODA.EMPLID = EMPLOYEES.EMPLID "
                           "INNER JOIN OPN ON OPN.DEPTID = SUBSTR(MODA.OPCODE, 1, 2) AND OPN.OPN = SUBSTR(MODA.OPCODE, 3) "
                           "AND MODA.OPCODE = OPN.DEPTID || OPN.OPN INNER JOIN DEPTS ON DEPTS.DEPTID = OPN.DEPTID "
                           "WHERE MODA.OPCODE IS NOT NULL AND MODA.DATE >= ? AND MODA.DATE < ? ORDER BY MODA.DATE, MODA.EMPLID"),
            {from, to.addDays(1)}, [&](const db::ScanRow &r) {
                const int start = text::storedMinutes(r.text(2)).value_or(0), stop = text::storedMinutes(r.text(3)).value_or(0);
                if (days.empty() || r.text(0) != days.back().day || r.text(1) != days.back().empl)
                    days.push_back({r.text(0).toByteArray(), r.text(1).toByteArray(), 0, 0, start, stop});
                FloorDay &d = days.back();
                const int minutes = text::storedMinutes(r.text(4)).value_or(0);
                d.logged += minutes;
                d.chargeable += r.number(5) > 0 ? minutes : 0;
                d.first = std::min(d.first, start);
                d.last = std::max(d.last, stop);
                logged += minutes;
                return true;
            });
    return double(logged);
}

void BM_SummaryShiftMonth(benchmark::State &state)
{
    const QDate day = busyDay();
    const QDate from(day.year(), day.month(), 1);
    const QDate to = from.addMonths(1).addDays(-1);
    int rows = 0;
    std::vector<FloorDay> days;
    bench::runSideBySide(state, {[&] {
                                     const QList<SummaryRow> list = summaryShift(shop(), QString(), {from, to});
                                     rows = int(list.size());
                                     return double(totalsOf(list).logged);
                                 },
                                 [&] { return summaryFloor(shop(), from, to, days); }});
    if (size_t(rows) != days.size())
        state.SkipWithError("the program and its floor give different numbers of days");
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SummaryShiftMonth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_TerminalList200(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString dos = dir.path() + QLatin1Char('/');
    for (int t = 1; t <= 200; ++t) {
        QFile f(dos + QStringLiteral("term%1.tmp").arg(t));
        f.open(QIODevice::WriteOnly);
        for (int r = 0; r < 1 + t % 7; ++r)
            f.write(dos::terminalRecord({QStringLiteral("OPEN"), QStringLiteral("01001"), QStringLiteral("07:30"), QStringLiteral("01"),
                                         QStringLiteral("03/09/26"), QStringLiteral("00001007")}));
    }
    const TerminalSource source{true, dos};
    for (auto _ : state) {
        QList<Terminal> list;
        listTerminals(shop(), source, &list);
        QList<TerminalOperation> ops;
        terminalOperations(shop(), source, list.first(), &ops);
        benchmark::DoNotOptimize(ops.size());
        state.counters["terminals"] = double(list.size());
    }
}
BENCHMARK(BM_TerminalList200)->Unit(benchmark::kMillisecond);

} // namespace
