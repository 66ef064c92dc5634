#include "Repair.h"

#include "ErrorLog.h"
#include "Messages.h"
#include "NewDatabase.h"
#include "ProgramState.h"
#include "RepairFiles.h"
#include "Salvage.h"
#include "SharedDatabase.h"

#include "platform/Services.h"
#include "platform/db/Database.h"
#include "platform/db/PageSalvage.h"
#include "platform/db/SchemaSql.h"
#include "platform/files/OfdLock.h"
#include "platform/prompter/Prompter.h"

#include <QDir>
#include <QFile>

#include <map>
#include <QDateTime>
#include <QFileInfo>

namespace dk {

using namespace db;

namespace {

using namespace repair_files;

// Every backup of the file in its folder, any station's.
QStringList backupsOf(const QString &path)
{
    const QFileInfo fi(path);
    QStringList out;
    for (const QString &n : QDir(fi.absolutePath()).entryList({fi.completeBaseName() + QStringLiteral(".*.bak")}, QDir::Files))
        out << fi.absolutePath() + QLatin1Char('/') + n;
    return out;
}

// Where the copies of the file are: the backups of repairs (any station's)
// and of full imports (hvdata.000, hvdata.001, ...), newest first. A copy
// that holds the file as it stands is no earlier state to put back: it is
// named apart, for what it is.
QString backupsText(const QString &path)
{
    const QFileInfo fi(path);
    const QDir folder(fi.absolutePath());
    QStringList earlier, same;
    for (const QFileInfo &f : folder.entryInfoList({fi.completeBaseName() + QStringLiteral(".*")}, QDir::Files, QDir::Time)) {
        const QString rest = f.fileName().mid(fi.completeBaseName().size() + 1);
        const bool repairBackup = rest.endsWith(QLatin1String(".bak"));
        bool number = false;
        rest.toInt(&number);
        if (!repairBackup && !(number && rest.size() >= 3))
            continue;
        if (sameState(f.absoluteFilePath(), path))
            same << f.fileName();
        else
            earlier << QStringLiteral("%1 (%2)").arg(f.fileName(), f.lastModified().toString(QStringLiteral("MM/dd/yyyy hh:mm")));
    }
    const QString asItStands = same.isEmpty()
        ? QString()
        : QStringLiteral("\n\n%1 in that folder %2 a copy of the file as it stands now, with the same damage: putting it back "
                         "changes nothing.")
              .arg(same.join(QStringLiteral(", ")), same.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    if (earlier.isEmpty())
        return QStringLiteral("There is no backup of an earlier state of it in the folder %1: put back the copy of the data folder "
                              "kept last, then start Dravick again.")
                   .arg(folder.absolutePath()) +
               asItStands;
    return QStringLiteral("The backups of an earlier state of it are in the folder %1, newest first:\n%2\n\nPut the one you want "
                          "back in place of %3 (or put back the copy of the data folder kept last), then start Dravick again.")
               .arg(folder.absolutePath(), earlier.join(QLatin1Char('\n')), fi.fileName()) +
           asItStands;
}

// Empties the work copy, keeping its name.
void emptyWorkCopy(const QString &work)
{
    removeSidecars(work);
    QFile f(work);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(err::Io, QStringLiteral("The work copy %1 could not be emptied.").arg(work));
}

// The file's own tables (not the engine's, nor links to other files).
QStringList ownTables(Database &db)
{
    QStringList out;
    for (const auto &r : db.query(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' "
                                                 "ESCAPE '!' ORDER BY rowid")))
        out << r.text("name");
    return out;
}

// Rows of each table, counted through the table itself: an index may count
// rows its table does not hold.
std::map<QString, qint64> rowsByTable(Database &db)
{
    std::map<QString, qint64> rows;
    for (const QString &t : ownTables(db))
        rows[t] = db.scalar(QStringLiteral("SELECT count(*) FROM main.%1 NOT INDEXED").arg(schema_sql::quoteIdent(t))).toLongLong();
    return rows;
}

// A compaction's copy: the engine's copy of a sound file, taken as it is
// (it holds the rows of the file, no fewer and no others).
void compactCopy(const QString &path, const QString &work)
{
    try {
        // The compaction holds the file alone, the shared connection closed.
        auto src = Database::open(path, Database::Mode::Private);
        src->exec(QStringLiteral("VACUUM INTO ?"), {work});
        return;
    } catch (const DbError &) {
    }
    emptyWorkCopy(work);
    throw DbError(err::NotADatabase, QStringLiteral("The database is damaged and cannot be compacted; repair it."));
}

// The engine's copy of a damaged file, at work, when it can be trusted
// whole: only when the file itself passes the engine's check (every page
// used once and of its right kind, every row within its table's rules;
// anything that check names sends the file to the salvage) and the copy
// holds as many rows of each table as the file. The file is read without
// changing it.
bool engineCopy(const QString &path, const QString &work)
{
    try {
        std::map<QString, qint64> rows;
        {
            auto src = Database::open(path, Database::Mode::Private, Database::Journal::AsItIs);
            if (!src->integrityProblems(true).isEmpty())
                return false;
            rows = rowsByTable(*src);
            src->exec(QStringLiteral("VACUUM INTO ?"), {work});
        }
        // The work copy is a file of its own.
        auto copy = Database::open(work, Database::Mode::Private);
        return rowsByTable(*copy) == rows;
    } catch (const DbError &) {
        return false;
    }
}

// The tables of the program's schema that the repaired copy lacks (the
// salvage could not find them) are made in it, empty, so that the program
// can start on it.
QStringList completeSchema(const QString &work)
{
    // The work copy is a file of its own.
    auto db = Database::open(work, Database::Mode::Private);
    Transaction t(*db);
    const QStringList made = addMissingTables(*db);
    t.commit();
    db->close();
    return made;
}

// Builds the repaired copy of the file at work: the engine's copy when it
// can be trusted, otherwise the salvage's, which accounts for every row.
// Either is given the tables the program needs and counters that hand out
// no number used before, and stands only once it passes the engine's full
// check (every index against its table): the engine's copy carries over an
// index that disagrees with its table, which the file's quick check cannot
// see, and is then set aside for the salvage's.
void buildRepairedCopy(const QString &path, const QString &work, RepairOutcome &out)
{
    bool salvaged = !engineCopy(path, work);
    for (;;) {
        SalvageNotes notes;
        if (salvaged) {
            emptyWorkCopy(work);
            salvageInto(path, work, out, notes);
            // The work copy is a file of its own.
            auto copy = Database::open(work, Database::Mode::Private);
            qint64 rows = 0;
            for (const auto &[table, n] : rowsByTable(*copy))
                rows += n;
            if (rows == 0) {
                out.nothingSaved = true;
                throw DbError(err::NotADatabase, QStringLiteral("No record of the damaged file can be read."));
            }
        }
        out.tablesMadeAnew = completeSchema(work);
        keepCounters(work, notes, out);
        // The work copy is a file of its own.
        auto check = Database::open(work, Database::Mode::Private);
        const QStringList problems = check->integrityProblems(false);
        if (problems.isEmpty())
            return;
        if (salvaged)
            throw DbError(err::NotADatabase, QStringLiteral("The repaired copy is not sound: %1").arg(problems.first()));
        salvaged = true;
    }
}

// The run's files and the order of its steps are what start-up reads when
// a run was cut short (RepairLeftovers.cpp): the work copy's name is taken
// before the backup is made, and goes when the copy replaces the file; the
// backup is written whole under a name of its own, and once the copy is
// built and sound it is renamed the swap backup, removed after the swap. A
// backup kept (rows that were lost, a file read page by page, counters
// rebuilt) keeps the backup's name.
RepairOutcome rebuildInPlace(const QString &path, bool salvage)
{
    RepairOutcome out;
    files::LockFile exclusive;
    const RunFiles run = newRunFiles(path);
    QString bak;
    bool reserved = false;
    bool swapped = false;
    try {
        if (!exclusive.acquire(Database::lockFilePath(path), files::OfdLock::Kind::Exclusive))
            throw DbError(err::OpenedExclusively, QStringLiteral("Could not use '%1'; file already in use.").arg(path));
        // Bytes that are no database hold nothing to repair or compact: no backup is made of them.
        if (const QString why = whyNotADatabase(path); !why.isEmpty()) {
            out.notADatabase = true;
            throw DbError(err::NotADatabase, QStringLiteral("The file %1 is not a database: %2.").arg(path, why));
        }
        if (!reserveFile(run.work()))
            throw DbError(err::Io, QStringLiteral("The work copy %1 could not be made.").arg(run.work()));
        reserved = true;
        // The backup is the file as the run found it, log and all: it is
        // taken before anything opens the file. One backup per state of the
        // file: a backup that already holds these very bytes (an earlier
        // attempt on the same damaged file) serves again.
        for (const QString &old : backupsOf(path))
            if (sameState(old, path)) {
                bak = old;
                break;
            }
        const bool journal = QFileInfo(walOf(path)).size() > 0;
        if (bak.isEmpty()) {
            if (journal && !copyWhole(walOf(path), walOf(run.backup()), run.partial()))
                throw DbError(err::Io, QStringLiteral("The backup copy %1 could not be written.").arg(walOf(run.backup())));
            if (!copyWhole(path, run.backup(), run.partial()))
                throw DbError(err::Io, QStringLiteral("The backup copy %1 could not be written.").arg(run.backup()));
            bak = run.backup();
        }
        // A left-over log is folded into the file, whose pages the salvage
        // reads (the run holds the file alone, the shared connection closed).
        if (journal) {
            try {
                auto db = Database::open(path, Database::Mode::Private, Database::Journal::AsItIs);
                db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            } catch (const DbError &) {
            }
        }
        if (salvage)
            buildRepairedCopy(path, run.work(), out);
        else
            compactCopy(path, run.work());
        removeSidecars(run.work());
        if (!syncFile(run.work()))
            throw DbError(err::Io, QStringLiteral("The work copy %1 could not be written to the disk.").arg(run.work()));
        // A file that had to be read page by page keeps its backup, whatever
        // the salvage judged it saved: that copy is the way back. So does a
        // file whose counters had to be rebuilt.
        const bool keepBackup = out.rowsLost || out.readByPages || out.countersRebuilt;
        if (!keepBackup) {
            if (!moveBackup(bak, run.swapBackup()))
                throw DbError(err::Io, QStringLiteral("The backup copy %1 could not be renamed.").arg(bak));
            bak = run.swapBackup();
        }
        removeSidecars(path);
        swapped = true;
        if (!moveFile(run.work(), path))
            throw DbError(err::Io, QStringLiteral("The repaired file could not be put in place of %1.").arg(path));
        reserved = false;
        if (keepBackup)
            out.backupKept = bak;
        else
            removeDatabaseFile(bak);
        out.ok = true;
    } catch (const DbError &e) {
        out.errorNumber = e.number();
        out.errorText = e.description();
        if (reserved)
            removeDatabaseFile(run.work());
        if (!bak.isEmpty() && QFileInfo::exists(bak)) {
            // Kept after a failure: under the backup's name, which start-up keeps.
            if (bak == run.swapBackup() && moveBackup(bak, run.backup()))
                bak = run.backup();
            if (swapped || !QFileInfo::exists(path))
                restoreBackup(bak, path, run.partial());
            out.backupKept = bak;
        }
    }
    return out;
}

// The records a repair could not carry over, as the user reads them.
QString lostRecordsText(const QList<RecordsLost> &lost)
{
    QStringList parts;
    for (const RecordsLost &l : lost) {
        switch (l.where) {
        case RecordsLost::Where::Table:
            parts << (l.count < 0 ? QStringLiteral("some in %1 (how many cannot be told)").arg(l.table)
                                  : QStringLiteral("%1 in %2").arg(l.count).arg(l.table));
            break;
        case RecordsLost::Where::NoTable:
            parts << QStringLiteral("%1 on pages that cannot be told to be any one table's").arg(l.count);
            break;
        case RecordsLost::Where::UnnamedTables:
            parts << QStringLiteral("those of tables whose place the damaged file no longer names");
            break;
        }
    }
    return parts.join(QStringLiteral("; "));
}

QString countersRebuiltText()
{
    return QStringLiteral("The counters that number new labour lines and transactions could not be read: each was set to the highest "
                          "number found in its table and in the records that refer to it.");
}

} // namespace

QString whyNotADatabase(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    if (f.size() == 0)
        return QStringLiteral("it is empty");
    const QByteArray start = f.read(16);
    if (PageSalvage::headerWhole(start.constData(), start.size()))
        return {};
    // A damaged header: a database still when its tables can be found.
    PageSalvage pages;
    if (pages.open(path) && !pages.schema().isEmpty())
        return {};
    return QStringLiteral("it holds no database");
}

RepairOutcome repairDatabaseFile(const QString &path)
{
    return rebuildInPlace(path, true);
}

RepairOutcome compactDatabaseFile(const QString &path)
{
    return rebuildInPlace(path, false);
}

RepairOutcome repairSharedFile(const QString &path)
{
    // The shared connection lets go of the file for the run.
    if (state().db)
        state().db->close();
    state().db.reset();
    const RepairOutcome out = repairDatabaseFile(path);
    // Lost rows and failures go to the error log whether or not they are shown.
    if (out.ok && out.rowsLost)
        writeErrorLog(state().errorLog, err::NotADatabase,
                      QStringLiteral("The repair of %1 could not read some records (%2); the file as it was is kept as %3.")
                          .arg(path, lostRecordsText(out.lost), out.backupKept),
                      QStringLiteral("RepairDataFile"));
    else if (out.ok && (out.readByPages || out.countersRebuilt))
        writeErrorLog(state().errorLog, err::NotADatabase,
                      QStringLiteral("The repair of %1 read it page by page and found no record missing; the file as it was is kept as %2.")
                          .arg(path, out.backupKept),
                      QStringLiteral("RepairDataFile"));
    else if (!out.ok)
        writeErrorLog(state().errorLog, out.errorNumber,
                      QStringLiteral("The repair of %1 failed: %2").arg(path, out.errorText), QStringLiteral("RepairDataFile"));
    if (out.ok && out.countersRebuilt)
        writeErrorLog(state().errorLog, err::NotADatabase, QStringLiteral("The repair of %1: %2").arg(path, countersRebuiltText()),
                      QStringLiteral("RepairDataFile"));
    if (out.ok && !out.tablesMadeAnew.isEmpty())
        writeErrorLog(state().errorLog, err::NotADatabase,
                      QStringLiteral("The repair of %1 made these tables anew, empty: %2.").arg(path, out.tablesMadeAnew.join(QStringLiteral(", "))),
                      QStringLiteral("RepairDataFile"));
    return out;
}

void showRepairOutcome(const QString &path, const RepairOutcome &out)
{
    // What the user is told beyond the first sentence: the records lost,
    // the counters rebuilt, the tables made anew.
    QString more;
    if (out.rowsLost)
        more += QStringLiteral("\n\nRecords not recovered: %1.").arg(lostRecordsText(out.lost));
    if (out.countersRebuilt)
        more += QStringLiteral("\n\n") + countersRebuiltText();
    if (!out.tablesMadeAnew.isEmpty())
        more += QStringLiteral("\n\nThese tables could not be found and were made anew, empty: %1.").arg(out.tablesMadeAnew.join(QStringLiteral(", ")));
    if (out.ok) {
        QString lead;
        if (out.rowsLost)
            lead = QStringLiteral("Data files repaired, but some records could not be read and were not recovered. The file as it was "
                                  "before the repair is kept as %1.")
                       .arg(out.backupKept);
        else if (out.readByPages)
            lead = QStringLiteral("Data files repaired. The file could not be read whole and was read page by page; no record was "
                                  "found missing, but the file as it was before the repair is kept as %1, in case one was missed.")
                       .arg(out.backupKept);
        else if (out.countersRebuilt)
            lead = QStringLiteral("Data files repaired; no record was found missing, but the file as it was before the repair is kept "
                                  "as %1.")
                       .arg(out.backupKept);
        else
            lead = more.isEmpty() ? QStringLiteral("Data files successfully repaired.") : QStringLiteral("Data files repaired.");
        const bool clean = !out.readByPages && more.isEmpty();
        prompter().message(withSupport(lead + more), suiteTitle(), clean ? Prompter::Icon::Information : Prompter::Icon::Warning);
    } else if (out.notADatabase) {
        prompter().message(out.errorText + QStringLiteral("\n\nThere is nothing in it to repair; it is left as it is."),
                           suiteTitle(), Prompter::Icon::Warning);
    } else if (out.nothingSaved) {
        prompter().message(withSupport(QStringLiteral("The database file %1 cannot be repaired: not one of its tables or records "
                                                      "can be read. It is left as it is.\n\n%2")
                                           .arg(path, backupsText(path))),
                           suiteTitle(), Prompter::Icon::Critical);
    } else {
        prompter().message(withSupport(QStringLiteral("Error while attempting to repair file %1:\n\n(%2) %3")
                                           .arg(path)
                                           .arg(out.errorNumber)
                                           .arg(out.errorText)),
                           suiteTitle(), Prompter::Icon::Warning);
    }
}

bool repairDataFile(const QString &path, bool showMessages)
{
    if (!QFileInfo(path).isFile()) {
        if (showMessages)
            prompter().message(withSupport(QStringLiteral("Could not locate file %1 for repair.").arg(path)), suiteTitle(),
                               Prompter::Icon::Information);
        return false;
    }
    // The shared connection is opened again after the run, whatever its outcome.
    const bool shared = state().db != nullptr;
    const RepairOutcome out = repairSharedFile(path);
    if (showMessages)
        showRepairOutcome(path, out);
    if (shared)
        openSharedDatabase();
    return out.ok;
}

} // namespace dk
