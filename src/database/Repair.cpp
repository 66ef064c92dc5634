#include "Repair.h"

#include "ErrorLog.h"
#include "Messages.h"
#include "ProgramState.h"

#include "platform/Services.h"
#include "platform/db/Database.h"
#include "platform/db/PageSalvage.h"
#include "platform/db/SchemaSql.h"
#include "platform/files/OfdLock.h"
#include "platform/prompter/Prompter.h"
#include "platform/db/RowInserter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <map>
#include <vector>
#include <unistd.h>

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

// Backups and work copies are named after the file, the station and the
// process: "hvdata.<station>.<pid>-<n>.bak" / ".tmp", so that a station can
// tell its own left-overs from another station's running repair.
QString stationName()
{
    char buffer[256] = {};
    ::gethostname(buffer, sizeof buffer - 1);
    QString host = QString::fromLocal8Bit(buffer);
    for (QChar &c : host)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    return host.isEmpty() ? QStringLiteral("station") : host;
}


QString repairFileName(const QString &path, const QString &extension)
{
    return uniqueFileName(QFileInfo(path).absolutePath(),
                          stationRepairPrefix(path) + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-'), extension);
}

// The process number in a name made by repairFileName; 0 when there is none.
qint64 ownerPid(const QString &fileName, const QString &prefix)
{
    const QString rest = fileName.mid(prefix.size());
    const int dash = rest.indexOf(QLatin1Char('-'));
    bool ok = false;
    const qint64 pid = dash > 0 ? rest.left(dash).toLongLong(&ok) : 0;
    return ok ? pid : 0;
}

bool processRunning(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

bool sameContents(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 chunk = 1 << 20;
    while (!fa.atEnd()) {
        if (fa.read(chunk) != fb.read(chunk))
            return false;
    }
    return true;
}

// Every backup of the file in its folder, any station's.
QStringList backupsOf(const QString &path)
{
    const QFileInfo fi(path);
    QStringList out;
    for (const QString &n : QDir(fi.absolutePath()).entryList({fi.completeBaseName() + QStringLiteral(".*.bak")}, QDir::Files))
        out << fi.absolutePath() + QLatin1Char('/') + n;
    return out;
}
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

// One table of the copy: its columns, and the column that stands for the
// rowid (an INTEGER PRIMARY KEY), whose stored value is Null.
struct CopyTable {
    QString name;
    quint32 root = 0;
    QStringList columns;
    int rowidColumn = -1;
    bool whole = false;
    std::map<int, Statement> inserts; // by the number of values given
};

// Inserts one row read from the pages; false when the table refused it.
bool insertSalvaged(Database &dst, CopyTable &t, qint64 rowid, QVariantList values)
{
    if (values.size() > t.columns.size() || values.isEmpty())
        return false;
    if (t.rowidColumn >= 0 && t.rowidColumn < values.size() && !values.at(t.rowidColumn).isValid())
        values[t.rowidColumn] = rowid;
    const int n = int(values.size());
    auto it = t.inserts.find(n);
    if (it == t.inserts.end()) {
        const QStringList cols = t.columns.mid(0, n);
        const bool rowidListed = t.rowidColumn < 0 || t.rowidColumn >= n;
        const QString list = (rowidListed ? QStringLiteral("rowid,") : QString()) + cols.join(',');
        it = t.inserts
                 .emplace(n, dst.prepare(QStringLiteral("INSERT OR IGNORE INTO main.%1 (%2) VALUES (%3)")
                                             .arg(schema_sql::quoteIdent(t.name), list, db::placeholders(n + (rowidListed ? 1 : 0)))))
                 .first;
    }
    if (t.rowidColumn < 0 || t.rowidColumn >= n)
        values.prepend(rowid);
    try {
        return it->second.exec(values) > 0;
    } catch (const DbError &) {
        return false;
    }
}

// Copies every readable row of a damaged file into a new one: whole tables
// when the engine reads them, otherwise from the table's pages as far as they
// can be read; then the rows of table pages that no tree reaches any more
// (a lost root or interior page) go to the first table that takes them, the
// damaged tables first. A read that meets a damaged page puts the engine's
// view of the file in an error state until its transaction ends, so every
// attempt ends its own.
void salvageInto(const QString &source, const QString &target, bool *rowsLost)
{
    auto dst = Database::create(target);
    PageSalvage pages;
    const bool readable = pages.open(source);
    bool attached = false;
    try {
        dst->attach(source, QStringLiteral("src"));
        attached = true;
    } catch (const DbError &) {
    }
    struct Object {
        QString type, name, table, sql;
        quint32 root = 0;
    };
    QList<Object> objects;
    try {
        if (!attached)
            throw DbError(err::NotADatabase, QString());
        for (const auto &o : dst->query(QStringLiteral("SELECT type, name, tbl_name, rootpage, sql FROM src.sqlite_master "
                                                       "WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY rowid")))
            objects.append({o.text("type"), o.text("name"), o.text("tbl_name"), o.text("sql"), quint32(o.integer("rootpage"))});
    } catch (const DbError &) {
        *rowsLost = true;
        objects.clear();
        if (readable)
            for (const auto &e : pages.schema())
                if (!e.sql.isEmpty() && !e.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                    objects.append({e.type, e.name, e.tableName, e.sql, e.rootPage});
    }
    if (objects.isEmpty())
        throw DbError(err::NotADatabase, QStringLiteral("No table of the damaged file can be read."));

    std::vector<CopyTable> tables;
    {
        Transaction t(*dst);
        for (const auto &o : objects) {
            if (o.type != QLatin1String("table"))
                continue;
            try {
                dst->exec(o.sql);
            } catch (const DbError &) {
                *rowsLost = true;
                continue;
            }
            CopyTable ct;
            ct.name = o.name;
            ct.root = o.root;
            int keys = 0, integerKey = -1;
            for (const auto &c : dst->query(QStringLiteral("PRAGMA main.table_info(%1)").arg(schema_sql::quoteIdent(o.name)))) {
                if (c.integer("pk") > 0) {
                    ++keys;
                    if (c.text("type").compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                        integerKey = int(ct.columns.size());
                }
                ct.columns << schema_sql::quoteIdent(c.text("name"));
            }
            ct.rowidColumn = keys == 1 ? integerKey : -1;
            tables.push_back(std::move(ct));
        }
        t.commit();
    }

    for (CopyTable &ct : tables) {
        const QString t = schema_sql::quoteIdent(ct.name);
        const QString list = ct.columns.join(',');
        if (attached) {
            try {
                Transaction whole(*dst);
                dst->exec(QStringLiteral("INSERT OR IGNORE INTO main.%1 (rowid,%2) SELECT rowid,%2 FROM src.%1").arg(t, list));
                whole.commit();
                ct.whole = true;
            } catch (const DbError &) {
            }
        }
        if (ct.whole) {
            if (readable)
                pages.markTree(ct.root);
            continue;
        }
        *rowsLost = true;
        if (!readable)
            continue;
        Transaction rows(*dst);
        pages.tableRows(ct.root, [&](qint64 rowid, const QVariantList &values) { insertSalvaged(*dst, ct, rowid, values); });
        rows.commit();
    }

    if (readable) {
        for (const auto &o : objects)
            if (o.type != QLatin1String("table"))
                pages.markTree(o.root);
        pages.markFreeList();
        QList<CopyTable *> order;
        for (CopyTable &ct : tables)
            if (!ct.whole)
                order << &ct;
        for (CopyTable &ct : tables)
            if (ct.whole)
                order << &ct;
        Transaction orphans(*dst);
        for (quint32 leaf : pages.orphanLeaves()) {
            pages.leafRows(leaf, [&](qint64 rowid, const QVariantList &values) {
                for (CopyTable *ct : order)
                    if (insertSalvaged(*dst, *ct, rowid, values))
                        return;
            });
        }
        orphans.commit();
    }
    for (CopyTable &ct : tables)
        ct.inserts.clear();

    for (const auto &o : objects) {
        if (o.type != QLatin1String("index"))
            continue;
        try {
            dst->exec(o.sql);
        } catch (const DbError &) {
            // Rows a damaged unique index let through twice: keep the first.
            *rowsLost = true;
            try {
                const QString t = schema_sql::quoteIdent(o.table);
                QStringList cols;
                for (const auto &c : dst->query(QStringLiteral("PRAGMA main.index_xinfo(%1)").arg(schema_sql::quoteIdent(o.name))))
                    if (c.integer("key") == 1 && !c.text("name").isEmpty())
                        cols << schema_sql::quoteIdent(c.text("name"));
                if (!cols.isEmpty())
                    dst->exec(QStringLiteral("DELETE FROM main.%1 WHERE rowid NOT IN (SELECT MIN(rowid) FROM main.%1 GROUP BY %2)")
                                  .arg(t, cols.join(',')));
                dst->exec(o.sql);
            } catch (const DbError &) {
            }
        }
    }
    if (attached)
        dst->detach(QStringLiteral("src"));
}

// Builds the sound, compact copy of the file at work. The vacuum reads every
// row of every table (a damaged table page stops it) and builds each index
// afresh from them. A compaction takes that copy as it is: it holds the rows
// of the file, no fewer and no others. A repair then quick-checks it once,
// which proves both its structure and every row against the table rules
// (which the vacuum copies without testing); whatever the vacuum or that
// check finds, the source is salvaged instead.
void buildCopy(const QString &path, const QString &work, bool salvage, bool *rowsLost)
{
    bool sound = false;
    try {
        auto src = Database::open(path, Database::Mode::Private);
        src->exec(QStringLiteral("VACUUM INTO ?"), {work});
        src.reset();
        if (!salvage)
            return;
        auto check = Database::open(work, Database::Mode::Private);
        sound = check->integrityProblems(true).isEmpty();
    } catch (const DbError &) {
        sound = false;
    }
    if (sound)
        return;
    removeFile(work);
    if (!salvage)
        throw DbError(err::NotADatabase, QStringLiteral("The database is damaged and cannot be compacted; repair it."));
    salvageInto(path, work, rowsLost);
    auto check = Database::open(work, Database::Mode::Private);
    const QStringList problems = check->integrityProblems(false);
    if (!problems.isEmpty())
        throw DbError(err::NotADatabase, QStringLiteral("The repaired copy is not sound: %1").arg(problems.first()));
}

RepairOutcome rebuildInPlace(const QString &path, bool salvage)
{
    RepairOutcome out;
    files::LockFile exclusive;
    QString bak, work;
    bool swapped = false;
    try {
        if (!exclusive.acquire(Database::lockFilePath(path), files::OfdLock::Kind::Exclusive))
            throw DbError(err::OpenedExclusively, QStringLiteral("Could not use '%1'; file already in use.").arg(path));
        // Bytes that are no database hold nothing to repair or compact: no backup is made of them.
        if (const QString why = whyNotADatabase(path); !why.isEmpty()) {
            out.notADatabase = true;
            throw DbError(err::NotADatabase, QStringLiteral("The file %1 is not a database: %2.").arg(path, why));
        }
        // Fold a left-over journal into the file so that the backup is whole.
        try {
            auto db = Database::open(path, Database::Mode::Private);
            db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        } catch (const DbError &) {
        }
        // One backup per state of the file: a backup that already holds
        // these very bytes (an earlier attempt on the same damaged file)
        // serves again.
        const bool journal = QFileInfo(walOf(path)).size() > 0;
        if (!journal)
            for (const QString &old : backupsOf(path))
                if (QFileInfo(walOf(old)).size() == 0 && sameContents(old, path)) {
                    bak = old;
                    break;
                }
        if (bak.isEmpty()) {
            bak = repairFileName(path, QStringLiteral(".bak"));
            if (!copyFile(path, bak))
                throw DbError(err::Io, QStringLiteral("The backup copy %1 could not be written.").arg(bak));
            if (journal && !copyFile(walOf(path), walOf(bak)))
                throw DbError(err::Io, QStringLiteral("The backup copy %1 could not be written.").arg(walOf(bak)));
        }
        work = repairFileName(path, QStringLiteral(".tmp"));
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

QString whyNotADatabase(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    if (f.size() == 0)
        return QStringLiteral("it is empty");
    static const QByteArray kHeader("SQLite format 3", 16);   // with its closing zero byte
    if (f.read(kHeader.size()) == kHeader)
        return {};
    // A damaged header: a database still when its tables can be found.
    PageSalvage pages;
    if (pages.open(path) && !pages.schema().isEmpty())
        return {};
    return QStringLiteral("it holds no database");
}

QString stationRepairPrefix(const QString &path)
{
    return QFileInfo(path).completeBaseName() + QLatin1Char('.') + stationName() + QLatin1Char('.');
}

void cleanLeftoverRepairFiles(const QString &path)
{
    const QFileInfo fi(path);
    const QString folder = fi.absolutePath() + QLatin1Char('/');
    const QString prefix = stationRepairPrefix(path);
    const QStringList names = QDir(folder).entryList({prefix + QStringLiteral("*")}, QDir::Files);
    for (const QString &name : names) {
        const qint64 pid = ownerPid(name, prefix);
        if (pid == 0 || pid == QCoreApplication::applicationPid() || processRunning(pid))
            continue;
        const QString file = folder + name;
        if (name.endsWith(QLatin1String(".tmp"))) {
            removeFile(file); // a work copy of a repair that did not finish
        } else if (name.endsWith(QLatin1String(".bak")) && QFileInfo(walOf(file)).size() == 0 && QFileInfo(walOf(path)).size() == 0 &&
                   fi.isFile() && sameContents(file, path)) {
            removeFile(file); // the file itself holds the same bytes
        }
    }
}

RepairOutcome repairDatabaseFile(const QString &path)
{
    return rebuildInPlace(path, true);
}

RepairOutcome compactDatabaseFile(const QString &path)
{
    return rebuildInPlace(path, false);
}

bool repairDataFile(const QString &path, bool showMessages)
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
    // Lost rows and failures go to the error log whether or not they are shown.
    if (out.ok && out.rowsLost)
        writeErrorLog(state().gErrLog, err::NotADatabase,
                      QStringLiteral("The repair of %1 could not read some records; the file as it was is kept as %2.")
                          .arg(path, out.backupKept),
                      QStringLiteral("RepairDataFile"));
    else if (!out.ok)
        writeErrorLog(state().gErrLog, out.errorNumber,
                      QStringLiteral("The repair of %1 failed: %2").arg(path, out.errorText), QStringLiteral("RepairDataFile"));
    if (showMessages) {
        if (out.ok && !out.rowsLost)
            prompter().message(withSupport(QStringLiteral("Data files successfully repaired.")), suiteTitle(), Prompter::Icon::Information);
        else if (out.ok)
            prompter().message(withSupport(QStringLiteral("Data files repaired, but some records could not be read and were not "
                                                          "recovered. The file as it was before the repair is kept as %1.")
                                               .arg(out.backupKept)),
                               suiteTitle(), Prompter::Icon::Warning);
        else if (out.notADatabase)
            prompter().message(out.errorText + QStringLiteral("\n\nThere is nothing in it to repair; it is left as it is."),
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
