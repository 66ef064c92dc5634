// The start-up check on a shop of realistic size: when the database is
// current (it should only read the schema) and when the quantity column of
// MODA must become a Double (the column's definition is edited in place:
// every stored quantity already fits a Double, so none of the million rows
// is rewritten).
#include "ShopGenerator.h"

#include "database/ProgramState.h"
#include "database/SchemaCheck.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

using namespace dk;

namespace {


void BM_CheckDatabase_Current(benchmark::State &state)
{
    const QString path = bench::copyOfCachedShop(QStringLiteral("check-current.mdb"));
    dk::state().dbPath = path;
    dk::state().dataDir = QFileInfo(path).absolutePath() + '/';
    checkDatabase(path, false); // brings it up to date once
    for (auto _ : state) {
        if (!checkDatabase(path, false))
            state.SkipWithError("check failed");
    }
}
BENCHMARK(BM_CheckDatabase_Current)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CheckDatabase_QtyTypeChange(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = bench::copyOfCachedShop(QStringLiteral("check-qty.mdb"));
        dk::state().dbPath = path;
        dk::state().dataDir = QFileInfo(path).absolutePath() + '/';
        checkDatabase(path, false); // every other step done, so that only the type change is timed
        {
            auto db = db::Database::open(path);
            db::FieldDef q = *db->tableDef(QStringLiteral("MODA")).field(QStringLiteral("QTY"));
            q.type = db::FieldType::Long;
            db->alterField(QStringLiteral("MODA"), QStringLiteral("QTY"), q);
            db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        state.ResumeTiming();
        if (!checkDatabase(path, false))
            state.SkipWithError("check failed");
        state.PauseTiming();
        // The change made: the column is a Double and every row is there.
        auto db = db::Database::open(path);
        if (db->fieldType(QStringLiteral("MODA"), QStringLiteral("QTY")) != db::FieldType::Double)
            state.SkipWithError("the quantity column was not changed");
        state.counters["rows"] = db->scalar(QStringLiteral("SELECT COUNT(*) FROM MODA")).toDouble();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CheckDatabase_QtyTypeChange)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
