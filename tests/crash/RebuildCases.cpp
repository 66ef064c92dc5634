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
#include "PlantedFiles.h"
#include "CrashHarness.h"

#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

namespace dk::test::crash {

using dk::test::bytesOf;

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
    for (const QString &name : QDir(folder + QStringLiteral("data")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (damagedFileKept && kept == 0 && keptDamagedFile(folder, name))
            ++kept;
        else if ((name.startsWith(QLatin1String("hvdata.")) && !kDatabaseFiles.contains(name)) || name.startsWith(QLatin1String("qt_temp.")))
            problems << QStringLiteral("left behind: ") + name;
    }
    return problems;
}

// The same for a file reached through a link: the link is still the link
// to the file it named, that file keeps its rights (0664) whole with every
// row, and nothing the compaction made is left beside the link or the file.
QStringList wholeBehindTheLink(const QString &folder)
{
    const QString link = folder + QStringLiteral("data/hvdata.mdb");
    const QString file = folder + QStringLiteral("store/hvdata.mdb");
    QStringList problems;
    if (!QFileInfo(link).isSymLink() || QFileInfo(link).symLinkTarget() != QFileInfo(file).absoluteFilePath())
        problems << QStringLiteral("the data folder no longer holds the link to the file");
    if (!QFileInfo(file).isFile())
        return problems << QStringLiteral("the file the link named is missing");
    // Owner, group and others' rights (Qt's "user" rights repeat the owner's for this process).
    const QFileDevice::Permissions rights = QFileInfo(file).permissions() & QFileDevice::Permissions(0x7077);
    if (rights != (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther))
        problems << QStringLiteral("the file lost its rights");
    problems << wholeWithEveryRow(folder, false);
    for (const QString &name : QDir(folder + QStringLiteral("store")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        if (!kDatabaseFiles.contains(name))
            problems << QStringLiteral("left behind the link: ") + name;
    return problems;
}

// A repair of a file beside which a write cut short left its journal hot,
// killed anywhere, then the next start: the file opens whole, rolled back
// to before the cut write, with every row of the shop; the one labour line
// that breaks its table's rules is there as it was or, once the repaired
// file stood in its place, counted lost and gone. What the run leaves is at
// most the file as it found it, with its journal, byte for byte as found.
QStringList rolledBackAndKept(const QString &folder)
{
    const QString was = templateShop(Mode::StandAlone) + QStringLiteral("data/hvdata.mdb");
    const QString now = folder + QStringLiteral("data/hvdata.mdb");
    if (!QFileInfo(now).isFile())
        return {QStringLiteral("the database file is missing")};
    QStringList problems;
    if (const QStringList check = rowsIn(now, QStringLiteral("PRAGMA quick_check")); check.size() != 1 || !check.first().startsWith(
            QLatin1String("ok")) && !check.first().startsWith(QLatin1String("CHECK constraint failed in JOB")))
        problems << QStringLiteral("integrity: ") + check.join(QLatin1Char(' '));
    if (!rowsIn(now, QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'TORN'")).isEmpty())
        problems << QStringLiteral("the write cut short was not rolled back");
    const QString broken = rowsIn(was, QStringLiteral("SELECT MIN(ID) FROM JOB")).value(0);
    for (const QString &table : rowsIn(was, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                                           "'sqlite!_%' ESCAPE '!' AND name <> 'TESTDB' ORDER BY name"))) {
        const QString rows = table == QLatin1String("JOB") ? QStringLiteral("SELECT * FROM JOB WHERE ID <> %1").arg(broken)
                                                           : QStringLiteral("SELECT * FROM \"%1\"").arg(table);
        QStringList a = rowsIn(now, rows), b = rowsIn(was, rows);
        a.sort();
        b.sort();
        if (a != b)
            problems << QStringLiteral("rows changed: ") + table;
    }
    const QStringList line = rowsIn(now, QStringLiteral("SELECT ELAPSED FROM JOB WHERE ID = ?"), {broken});
    if (!line.isEmpty() && line != QStringList{QString()})
        problems << QStringLiteral("the line that breaks the rules is neither as it was nor gone");
    const QDir data(folder + QStringLiteral("data"));
    for (const QString &name : data.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const bool backup = name.endsWith(QLatin1String(".bak")) && !name.endsWith(QLatin1String(".swap.bak"));
        if (backup) {
            const auto bytes = [&](const QString &file) {
                QFile f(file);
                return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            };
            if (bytes(data.filePath(name)) != bytes(folder + QStringLiteral("torn.mdb")) ||
                bytes(data.filePath(name) + QStringLiteral("-journal")) != bytes(folder + QStringLiteral("torn.mdb-journal")))
                problems << QStringLiteral("a backup that is not the file as found, with its journal: ") + name;
        } else if (name.endsWith(QLatin1String(".bak-journal")) && data.exists(name.chopped(8))) {
            continue;
        } else if ((name.startsWith(QLatin1String("hvdata.")) && !kDatabaseFiles.contains(name)) || name.startsWith(QLatin1String("qt_temp."))) {
            problems << QStringLiteral("left behind: ") + name;
        }
    }
    return problems;
}
// The rows of every table of a file, table by table, the write test's
// aside (every start adds a row to it).
QMap<QString, QStringList> tablesOf(const QString &file)
{
    QMap<QString, QStringList> tables;
    for (const QString &table : rowsIn(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                                            "'sqlite!_%' ESCAPE '!' AND name <> 'TESTDB' ORDER BY name")))
        tables[table] = sortedRows(file, table);
    return tables;
}

// What the repair of the shop whose leaf was written over makes, run once
// to its end on a shop of its own: its tables, and the same after the next
// start (which writes its own rows: the access codes, which the sample shop
// leaves to the first start, are salted anew by each, and are left out).
QMap<QString, QStringList> startedTablesOf(const QString &file)
{
    QMap<QString, QStringList> tables = tablesOf(file);
    tables.remove(QStringLiteral("PWD"));
    return tables;
}

struct Repaired {
    QMap<QString, QStringList> made, started;
};

const Repaired &repairedTables()
{
    static QTemporaryDir parent;
    static const Repaired tables = [] {
        Repaired r;
        const QString folder = freshShop(parent.path(), QStringLiteral("repaired"), Mode::StandAlone);
        if (!runChild(QStringLiteral("repairleaf"), folder).finished())
            return r;
        r.made = tablesOf(folder + QStringLiteral("data/hvdata.mdb"));
        if (runChild(QStringLiteral("start"), folder).finished())
            r.started = startedTablesOf(folder + QStringLiteral("data/hvdata.mdb"));
        return r;
    }();
    return tables;
}

// The engine's full check of a file: "ok", or what it finds (a file it
// cannot read at all among them).
QString integrityOf(const QString &file)
{
    try {
        return rowsIn(file, QStringLiteral("PRAGMA integrity_check")).join(QLatin1Char(' '));
    } catch (const dk::db::DbError &e) {
        return e.description();
    }
}

// A repair that writes what it saved into the file, killed anywhere: the
// file is as the repair found it or as it made it, nothing between (the
// engine's first open finishes or undoes its transaction). The next start
// runs on it (its check reads not every page: a file as found stays as it
// is), and what is left beside the file is at most one backup, the file as
// found.
QStringList foundOrRepaired(const QString &folder)
{
    const QString now = folder + QStringLiteral("data/hvdata.mdb");
    const QByteArray damaged = bytesOf(folder + QStringLiteral("damaged.mdb"));
    const Repaired &reference = repairedTables();
    if (reference.made.isEmpty() || reference.started.isEmpty())
        return {QStringLiteral("the repair run to its end made nothing to compare with")};
    QStringList problems;
    {
        using dk::db::Database;
        auto file = Database::open(now, Database::Mode::Private, Database::Journal::AsItIs);
        file->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    const bool found = bytesOf(now) == damaged;
    if (!found) {
        if (const QString check = integrityOf(now); check != QLatin1String("ok"))
            problems << QStringLiteral("neither as found nor whole: ") + check;
        else if (tablesOf(now) != reference.made)
            problems << QStringLiteral("neither as found nor as repaired");
    }
    const ChildEnd start = runChild(QStringLiteral("start"), folder);
    if (!start.finished())
        return problems << QStringLiteral("the next start failed: ") + QString::fromLocal8Bit(start.output);
    if (!found && startedTablesOf(now) != reference.started)
        problems << QStringLiteral("after the start, other rows than the repaired file holds then");
    int kept = 0;
    for (const QString &name : QDir(folder + QStringLiteral("data")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const bool backup = name.endsWith(QLatin1String(".bak")) && !name.endsWith(QLatin1String(".swap.bak"));
        if (backup && kept == 0 && bytesOf(folder + QStringLiteral("data/") + name) == damaged)
            ++kept;
        else if ((name.startsWith(QLatin1String("hvdata.")) && !kDatabaseFiles.contains(name)) || name.startsWith(QLatin1String("qt_temp.")))
            problems << QStringLiteral("left behind: ") + name;
    }
    return problems;
}
} // namespace

DK_CRASH_CASE(compact, CrashCase{QStringLiteral("compact"), QStringLiteral("compact"), {}, Mode::StandAlone, {QStringLiteral("start")},
                                 [](const QString &folder) { return wholeWithEveryRow(folder, false); }});
DK_CRASH_CASE(compactlink, CrashCase{QStringLiteral("compactlink"), QStringLiteral("compactlink"), {}, Mode::StandAlone,
                                     {QStringLiteral("start")}, wholeBehindTheLink});
DK_CRASH_CASE(repairstart, CrashCase{QStringLiteral("repairstart"), QStringLiteral("repairstart"), {}, Mode::StandAlone,
                                     {QStringLiteral("start")}, [](const QString &folder) { return wholeWithEveryRow(folder, true); }});
DK_CRASH_CASE(repairleaf, CrashCase{QStringLiteral("repairleaf"), QStringLiteral("repairleaf"), {}, Mode::StandAlone, {}, foundOrRepaired,
                                    {QStringLiteral("repair result pages written"), QStringLiteral("repair result written")}});
DK_CRASH_CASE(repairjournal, CrashCase{QStringLiteral("repairjournal"), QStringLiteral("repairjournal"), {}, Mode::StandAlone,
                                       {QStringLiteral("start")}, rolledBackAndKept});

} // namespace dk::test::crash
