#include "Scenarios.h"

#include "database/ProgramState.h"
#include "database/Repair.h"
#include "database/RepairMessages.h"
#include "platform/db/Database.h"
#include "platform/files/FileBytes.h"
#include "shell/ShellActions.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace dk::crashchild {

// compact FOLDER: a station rebuilds the database file into a sound,
// compact copy as the Repair Data File item does after an import (no
// questions, no messages), and goes on with the file open again.
int compactDatabase(const ChildArgs &a)
{
    Station station(a);
    if (!station.running())
        return 1;
    armCrashPoints();
    shell::startRepair(false);
    if (!state().db || !state().db->isOpen()) {
        std::fputs("crash_child: the database is not open after the compaction\n", stderr);
        return 1;
    }
    return 0;
}

DK_CRASH_SCENARIO("compact", compactDatabase);

// compactlink FOLDER: the database file moved to FOLDER/store, given the
// rights 0664 a shared folder's stations need, and reached from the data
// folder through a symbolic link; then a station started through the link
// compacts it as "compact" does.
int compactThroughALink(const ChildArgs &a)
{
    const QString link = a.folder + QStringLiteral("data/hvdata.mdb");
    const QString file = a.folder + QStringLiteral("store/hvdata.mdb");
    {
        auto db = db::Database::open(link);
        db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    for (const char *log : {"-wal", "-shm"})
        QFile::remove(link + QLatin1String(log));
    if (!QDir().mkpath(a.folder + QStringLiteral("store")) || !QFile::rename(link, file) ||
        !QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                         QFileDevice::ReadOther) ||
        !QFile::link(QStringLiteral("../store/hvdata.mdb"), link)) {
        std::fputs("crash_child: the file could not be put behind a link\n", stderr);
        return 1;
    }
    return compactDatabase(a);
}

DK_CRASH_SCENARIO("compactlink", compactThroughALink);

// repairstart FOLDER: the database's header written over (its first 100
// bytes: the engine then calls the file no database), then a station starts
// on it: the start-up check fails, repairs the file and runs on what the
// repair made.
int repairAtStart(const ChildArgs &a)
{
    const QString file = a.folder + QStringLiteral("data/hvdata.mdb");
    {
        auto db = db::Database::open(file);
        db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite) || f.write(QByteArray(100, '\x5a')) != 100) {
        std::fputs("crash_child: the header could not be written over\n", stderr);
        return 1;
    }
    f.close();
    armCrashPoints();
    Station station(a);
    return station.running() ? 0 : 1;
}

DK_CRASH_SCENARIO("repairstart", repairAtStart);

namespace {

// Read through the engine's own descriptor while a connection of the
// scenario holds the file (one of ours, closed, would drop its locks).
QByteArray bytesOf(const QString &file)
{
    files::FileBytes f;
    QByteArray all;
    if (f.open(file))
        for (QByteArray block; !(block = f.read(1 << 20)).isEmpty();)
            all += block;
    return all;
}

bool writeBytes(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

// repairjournal FOLDER: the database as a write cut short leaves it, torn,
// its rollback journal hot beside it, and one labour line breaking its
// table's rules; then Repair Data File runs on it (no station holds the
// file). The torn file and its journal are kept as FOLDER/torn.mdb and
// FOLDER/torn.mdb-journal for the check.
int repairWithHotJournal(const ChildArgs &a)
{
    const QString file = a.folder + QStringLiteral("data/hvdata.mdb");
    const QString journal = file + QStringLiteral("-journal");
    {
        auto db = db::Database::open(file);
        db->exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        db->exec(QStringLiteral("UPDATE JOB SET ELAPSED = '' WHERE ID = (SELECT MIN(ID) FROM JOB)"));
        db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    {
        auto db = db::Database::open(file, db::Database::Mode::Private, db::Database::Journal::Rollback);
        // A cache too small for the write: its pages reach the file before the commit.
        db->exec(QStringLiteral("PRAGMA cache_size = 10"));
        db->begin();
        db->exec(QStringLiteral("CREATE TABLE TORN (T TEXT)"));
        db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                                "INSERT INTO TORN SELECT printf('%0200d', i) FROM n"));
        const QByteArray torn = bytesOf(file), hot = bytesOf(journal);
        db->rollback();
        db.reset();
        if (hot.isEmpty() || torn == bytesOf(file) || !writeBytes(file, torn) || !writeBytes(journal, hot) ||
            !writeBytes(a.folder + QStringLiteral("torn.mdb"), torn) || !writeBytes(a.folder + QStringLiteral("torn.mdb-journal"), hot)) {
            std::fputs("crash_child: no hot journal could be made\n", stderr);
            return 1;
        }
    }
    armCrashPoints();
    return repairDataFile(file, false) ? 0 : 1;
}

DK_CRASH_SCENARIO("repairjournal", repairWithHotJournal);

// repair FOLDER [PATH]: Repair Data File run on the database (or on the
// path given: a link to it) by a station that holds it no more, as the item
// runs once the station has let go of it; prints what the repair says.
int repairFile(const ChildArgs &a)
{
    const QString file = a.args.isEmpty() ? a.folder + QStringLiteral("data/hvdata.mdb") : a.args.first();
    armCrashPoints();
    const RepairOutcome out = repairDatabaseFile(file);
    std::printf("%s\n", qPrintable(repairOutcomeWords(file, out)));
    return 0;
}

DK_CRASH_SCENARIO("repair", repairFile);

// repairleaf FOLDER: a leaf in the middle of the largest table written over
// (the file, as found, is kept as FOLDER/damaged.mdb for the check), then
// Repair Data File runs on it, no station holding the file: it reads the
// file page by page and writes what it saved into the file.
int repairADamagedLeaf(const ChildArgs &a)
{
    const QString file = a.folder + QStringLiteral("data/hvdata.mdb");
    qint64 page = 0, pageSize = 0;
    {
        auto db = db::Database::open(file);
        db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        pageSize = db->scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        const QString table = db->scalar(QStringLiteral("SELECT name FROM dbstat WHERE pagetype = 'leaf' AND name NOT LIKE 'sqlite!_%' "
                                                        "ESCAPE '!' AND name IN (SELECT name FROM sqlite_master WHERE type = 'table') "
                                                        "GROUP BY name ORDER BY count(*) DESC, name LIMIT 1"))
                                  .toString();
        const qint64 leaves = db->scalar(QStringLiteral("SELECT count(*) FROM dbstat WHERE name = ? AND pagetype = 'leaf'"), {table}).toLongLong();
        page = db->scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path LIMIT 1 OFFSET ?"),
                          {table, leaves / 2})
                   .toLongLong();
    }
    for (const char *log : {"-wal", "-shm"})
        QFile::remove(file + QLatin1String(log));
    QFile f(file);
    if (page < 2 || !f.open(QIODevice::ReadWrite) || !f.seek((page - 1) * pageSize) || f.write(QByteArray(int(pageSize), '\x5a')) != pageSize) {
        std::fputs("crash_child: no leaf could be written over\n", stderr);
        return 1;
    }
    f.close();
    if (!writeBytes(a.folder + QStringLiteral("damaged.mdb"), bytesOf(file))) {
        std::fputs("crash_child: the damaged file could not be kept\n", stderr);
        return 1;
    }
    armCrashPoints();
    return repairDataFile(file, false) ? 0 : 1;
}

DK_CRASH_SCENARIO("repairleaf", repairADamagedLeaf);

} // namespace dk::crashchild
