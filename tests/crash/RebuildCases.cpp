// A rebuild of the database file killed anywhere, then the next start: the
// compaction of the Repair Data File item, and the repair that start-up
// makes of a file whose header was written over (every row of it can be
// read, page by page). The database file opens whole with every row of the
// shop, and nothing the rebuild made is left in the data folder (its work
// copy and the work copy's journal files, a copy cut short, the backups
// that stood in for the file while it was replaced), since the file is whole
// and none of them is the one good copy. The one thing a repair leaves on
// purpose is the file as it found it, when it had to read it page by page:
// one backup, whole, holding the header written over.
#include "CrashHarness.h"

#include <QDir>
#include <QFile>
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

// The backup a repair keeps of a file whose header was written over: the
// whole damaged file, under a backup's name.
bool keptDamagedFile(const QString &folder, const QString &name)
{
    if (!name.endsWith(QLatin1String(".bak")) || name.endsWith(QLatin1String(".swap.bak")))
        return false;
    QFile f(folder + QStringLiteral("data/") + name);
    const QString was = templateShop(Mode::StandAlone) + QStringLiteral("data/hvdata.mdb");
    return f.open(QIODevice::ReadOnly) && f.size() >= QFileInfo(was).size() && f.read(100) == QByteArray(100, '\x5a');
}

QStringList wholeWithEveryRow(const QString &folder, bool damagedFileKept)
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
    int kept = 0;
    for (const QString &name : QDir(folder + QStringLiteral("data")).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (damagedFileKept && kept == 0 && keptDamagedFile(folder, name))
            ++kept;
        else if ((name.startsWith(QLatin1String("hvdata.")) && !kDatabaseFiles.contains(name)) || name.startsWith(QLatin1String("qt_temp.")))
            problems << QStringLiteral("left behind: ") + name;
    }
    return problems;
}
} // namespace

DK_CRASH_CASE(compact, CrashCase{QStringLiteral("compact"), QStringLiteral("compact"), {}, Mode::StandAlone, {QStringLiteral("start")},
                                 [](const QString &folder) { return wholeWithEveryRow(folder, false); }});
DK_CRASH_CASE(repairstart, CrashCase{QStringLiteral("repairstart"), QStringLiteral("repairstart"), {}, Mode::StandAlone,
                                     {QStringLiteral("start")}, [](const QString &folder) { return wholeWithEveryRow(folder, true); }});

} // namespace dk::test::crash
