// A rebuild of the database file killed anywhere, then the next start: the
// compaction of the Repair Data File item, and the repair that start-up
// makes of a file whose header was written over (every row of it can be
// read). The database file opens whole with every row of the shop, and
// nothing the rebuild made is left in the data folder (its work copy and the
// work copy's journal files, its backups, a copy cut short), since the file
// is whole and none of them is the one good copy.
#include "CrashHarness.h"

#include <QDir>
#include <QFileInfo>

namespace dk::test::crash {

namespace {
// The files of the data folder that are the database's own.
const QStringList kDatabaseFiles{QStringLiteral("hvdata.mdb"), QStringLiteral("hvdata.mdb-wal"), QStringLiteral("hvdata.mdb-shm"),
                                 QStringLiteral("hvdata.ldb")};

QStringList sortedRows(const QString &dbPath, const QString &table)
{
    QStringList rows = rowsIn(dbPath, QStringLiteral("SELECT * FROM \"%1\"").arg(table));
    rows.sort();
    return rows;
}

QStringList wholeWithEveryRow(const QString &folder)
{
    const QString was = templateShop(Mode::StandAlone) + QStringLiteral("data/hvdata.mdb");
    const QString now = folder + QStringLiteral("data/hvdata.mdb");
    if (!QFileInfo(now).isFile())
        return {QStringLiteral("the database file is missing")};
    QStringList problems;
    if (const QStringList check = rowsIn(now, QStringLiteral("PRAGMA integrity_check")); check != QStringList{QStringLiteral("ok")})
        problems << QStringLiteral("integrity: ") + check.join(QLatin1Char(' '));
    // Every start adds a row to the write test's table.
    for (const QString &table : rowsIn(was, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                                           "'sqlite!_%' ESCAPE '!' AND name <> 'TESTDB' ORDER BY name")))
        if (sortedRows(now, table) != sortedRows(was, table))
            problems << QStringLiteral("rows changed: ") + table;
    for (const QString &name : QDir(folder + QStringLiteral("data")).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if ((name.startsWith(QLatin1String("hvdata.")) && !kDatabaseFiles.contains(name)) || name.startsWith(QLatin1String("qt_temp.")))
            problems << QStringLiteral("left behind: ") + name;
    return problems;
}
} // namespace

DK_CRASH_CASE(compact, CrashCase{QStringLiteral("compact"), QStringLiteral("compact"), {}, Mode::StandAlone,
                                 {QStringLiteral("start")}, wholeWithEveryRow});
DK_CRASH_CASE(repairstart, CrashCase{QStringLiteral("repairstart"), QStringLiteral("repairstart"), {}, Mode::StandAlone,
                                     {QStringLiteral("start")}, wholeWithEveryRow});

} // namespace dk::test::crash
