#include "Repair.h"

#include "Messages.h"
#include "ProgramState.h"
#include "Utils4.h"

#include "platform/Services.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaSql.h"
#include "platform/files/OfdLock.h"
#include "platform/prompter/Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>

namespace dk {

using namespace db;

QString uniqueFileName(const QString &folder, const QString &prefix, const QString &extension)
{
    const QString dir = folder.endsWith('/') ? folder : folder + '/';
    for (;;) {
        const QString name = QStringLiteral("%1%2%3%4")
                                 .arg(prefix)
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QRandomGenerator::global()->generate() % 100000u, 5, 10, QLatin1Char('0'))
                                 .arg(extension);
        if (!QFileInfo::exists(dir + name))
            return dir + name;
    }
}

namespace {

QString walOf(const QString &p) { return p + QStringLiteral("-wal"); }
QString shmOf(const QString &p) { return p + QStringLiteral("-shm"); }

bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

void removeSidecars(const QString &p)
{
    QFile::remove(walOf(p));
    QFile::remove(shmOf(p));
}

// A database file goes with its journal files, or a stale journal would be
// applied to the next file of that name.
void removeFile(const QString &p)
{
    QFile::remove(p);
    removeSidecars(p);
}

// Copies every readable row of a damaged file into a new one: whole tables
// when they read, otherwise row by row, skipping what cannot be read. A read
// that meets a damaged page puts the engine's view of the file in an error
// state until its transaction ends, so every attempt ends its own.
void salvageInto(const QString &source, const QString &target, bool *rowsLost)
{
    auto dst = Database::create(target);
    dst->attach(source, QStringLiteral("src"));
    const Rows objects = dst->query(QStringLiteral(
        "SELECT type, name, tbl_name, sql FROM src.sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY rowid"));
    {
        Transaction t(*dst);
        for (const auto &o : objects)
            if (o.text("type") == QLatin1String("table"))
                dst->exec(o.text("sql"));
        t.commit();
    }
    for (const auto &o : objects) {
        if (o.text("type") != QLatin1String("table"))
            continue;
        const QString t = schema_sql::quoteIdent(o.text("name"));
        QStringList cols;
        for (const auto &c : dst->query(QStringLiteral("PRAGMA main.table_info(%1)").arg(t)))
            cols << schema_sql::quoteIdent(c.text("name"));
        const QString list = cols.join(',');
        try {
            Transaction whole(*dst);
            dst->exec(QStringLiteral("INSERT OR IGNORE INTO main.%1 (rowid,%2) SELECT rowid,%2 FROM src.%1").arg(t, list));
            whole.commit();
            continue;
        } catch (const DbError &) {
        }
        *rowsLost = true;
        qint64 last = std::numeric_limits<qint64>::min();
        int misses = 0;
        while (misses < 5000) {
            std::optional<Row> next;
            try {
                next = dst->first(QStringLiteral("SELECT rowid FROM src.%1 WHERE rowid > ? ORDER BY rowid LIMIT 1").arg(t), {last});
            } catch (const DbError &) {
                ++last;
                ++misses;
                continue;
            }
            if (!next)
                break;
            misses = 0;
            last = next->value(0).toLongLong();
            try {
                dst->exec(QStringLiteral("INSERT OR IGNORE INTO main.%1 (rowid,%2) SELECT rowid,%2 FROM src.%1 WHERE rowid = ?").arg(t, list), {last});
            } catch (const DbError &) {
            }
        }
    }
    for (const auto &o : objects) {
        if (o.text("type") != QLatin1String("index"))
            continue;
        try {
            dst->exec(o.text("sql"));
        } catch (const DbError &) {
            // Rows a damaged unique index let through twice: keep the first.
            *rowsLost = true;
            try {
                const QString t = schema_sql::quoteIdent(o.text("tbl_name"));
                QStringList cols;
                for (const auto &c : dst->query(QStringLiteral("PRAGMA src.index_info(%1)").arg(schema_sql::quoteIdent(o.text("name")))))
                    cols << schema_sql::quoteIdent(c.text("name"));
                dst->exec(QStringLiteral("DELETE FROM main.%1 WHERE rowid NOT IN (SELECT MIN(rowid) FROM main.%1 GROUP BY %2)").arg(t, cols.join(',')));
                dst->exec(o.text("sql"));
            } catch (const DbError &) {
            }
        }
    }
    dst->detach(QStringLiteral("src"));
}

// Builds the sound, compact copy of the file at work. The vacuum copies the
// tables and builds every index afresh, so the copy needs only the quick
// check; a source the quick check or the vacuum finds damaged is salvaged.
void buildCopy(const QString &path, const QString &work, bool salvage, bool *rowsLost)
{
    bool sound = false;
    {
        auto src = Database::open(path, Database::Mode::Private);
        try {
            if (src->integrityProblems(true).isEmpty()) {
                src->exec(QStringLiteral("VACUUM INTO ?"), {work});
                auto check = Database::open(work, Database::Mode::Private);
                sound = check->integrityProblems(true).isEmpty();
            }
        } catch (const DbError &) {
            sound = false;
        }
    }
    if (!sound) {
        removeFile(work);
        if (!salvage)
            throw DbError(err::NotADatabase, QStringLiteral("The database is damaged and cannot be compacted; repair it."));
        salvageInto(path, work, rowsLost);
    }
    auto check = Database::open(work, Database::Mode::Private);
    const QStringList problems = check->integrityProblems(sound);
    if (!problems.isEmpty())
        throw DbError(err::NotADatabase, QStringLiteral("The repaired copy is not sound: %1").arg(problems.first()));
}

RepairOutcome rebuildInPlace(const QString &path, bool salvage)
{
    RepairOutcome out;
    const QString folder = QFileInfo(path).absolutePath();
    files::LockFile exclusive;
    QString bak, work;
    bool swapped = false;
    try {
        if (!exclusive.acquire(Database::lockFilePath(path), files::OfdLock::Kind::Exclusive))
            throw DbError(err::OpenedExclusively, QStringLiteral("Could not use '%1'; file already in use.").arg(path));
        // Fold a left-over journal into the file so that the backup is whole.
        try {
            auto db = Database::open(path, Database::Mode::Private);
            db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        } catch (const DbError &) {
        }
        bak = uniqueFileName(folder, QStringLiteral("px"), QStringLiteral(".bak"));
        if (!copyFile(path, bak))
            throw DbError(err::Io, QStringLiteral("The backup copy %1 could not be written.").arg(bak));
        if (QFileInfo(walOf(path)).size() > 0 && !copyFile(walOf(path), walOf(bak)))
            throw DbError(err::Io, QStringLiteral("The backup copy %1 could not be written.").arg(walOf(bak)));
        work = uniqueFileName(folder, QStringLiteral("px"), QStringLiteral(".tmp"));
        buildCopy(path, work, salvage, &out.rowsLost);
        removeSidecars(work);
        removeSidecars(path);
        swapped = true;
        if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(path).constData()) != 0)
            throw DbError(err::Io, QStringLiteral("The repaired file could not be put in place of %1.").arg(path));
        work.clear();
        if (out.rowsLost) {
            out.backupKept = bak;
        } else {
            QFile::remove(bak);
            QFile::remove(walOf(bak));
        }
        out.ok = true;
    } catch (const DbError &e) {
        out.errorNumber = e.number();
        out.errorText = e.description();
        if (!work.isEmpty())
            removeFile(work);
        if (!bak.isEmpty() && QFileInfo::exists(bak)) {
            if (swapped || !QFileInfo::exists(path)) {
                copyFile(bak, path);
                if (QFileInfo::exists(walOf(bak)))
                    copyFile(walOf(bak), walOf(path));
            }
            out.backupKept = bak;
        }
    }
    return out;
}

void reopenShared()
{
    ProgramState &s = state();
    if (s.gDBPath.isEmpty())
        return;
    try {
        s.gDB = Database::open(s.gDBPath);
    } catch (const DbError &) {
        s.gDB.reset();
    }
}

} // namespace

RepairOutcome repairDatabaseFile(const QString &path)
{
    return rebuildInPlace(path, true);
}

RepairOutcome compactDatabaseFile(const QString &path)
{
    return rebuildInPlace(path, false);
}

bool RepairDataFile(const QString &path, bool showMessages)
{
    if (!QFileInfo(path).isFile()) {
        if (showMessages)
            prompter().message(withSupport(QStringLiteral("Could not locate file %1 for repair.").arg(path)), suiteTitle(),
                               Prompter::Icon::Information);
        return false;
    }
    if (state().gDB)
        state().gDB->close();
    state().gDB.reset();
    RepairOutcome out;
    out = repairDatabaseFile(path);
    if (showMessages) {
        if (out.ok && !out.rowsLost)
            prompter().message(withSupport(QStringLiteral("Data files successfully repaired.")), suiteTitle(), Prompter::Icon::Information);
        else if (out.ok)
            prompter().message(withSupport(QStringLiteral("Data files repaired, but some records could not be read and were not "
                                                          "recovered. The file as it was before the repair is kept as %1.")
                                               .arg(out.backupKept)),
                               suiteTitle(), Prompter::Icon::Warning);
        else
            prompter().message(withSupport(QStringLiteral("Error while attempting to repair file %1:\n\n(%2) %3")
                                               .arg(path)
                                               .arg(out.errorNumber)
                                               .arg(out.errorText)),
                               suiteTitle(), Prompter::Icon::Warning);
    }
    reopenShared();
    return out.ok;
}

} // namespace dk
