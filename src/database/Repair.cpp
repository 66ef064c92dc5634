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

// Builds the sound, compact copy of the file at work. The vacuum reads every
// row of every table (a damaged table page stops it) and builds each index
// afresh from them. A compaction takes that copy as it is: it holds the rows
// of the file, no fewer and no others. A repair then quick-checks it once,
// which proves both its structure and every row against the table rules
// (which the vacuum copies without testing); whatever the vacuum or that
// check finds, the source is salvaged instead.
void buildCopy(const QString &path, const QString &work, bool salvage, RepairOutcome &out, SalvageNotes &notes)
{
    bool sound = false;
    try {
        // The repair holds the file alone, the shared connection closed.
        auto src = Database::open(path, Database::Mode::Private);
        src->exec(QStringLiteral("VACUUM INTO ?"), {work});
        src.reset();
        if (!salvage)
            return;
        // The work copy is a file of its own.
        auto check = Database::open(work, Database::Mode::Private);
        sound = check->integrityProblems(true).isEmpty();
    } catch (const DbError &) {
        sound = false;
    }
    if (sound)
        return;
    emptyWorkCopy(work);
    if (!salvage)
        throw DbError(err::NotADatabase, QStringLiteral("The database is damaged and cannot be compacted; repair it."));
    salvageInto(path, work, out, notes);
    // The work copy is a file of its own.
    auto check = Database::open(work, Database::Mode::Private);
    const QStringList problems = check->integrityProblems(false);
    if (!problems.isEmpty())
        throw DbError(err::NotADatabase, QStringLiteral("The repaired copy is not sound: %1").arg(problems.first()));
    qint64 rows = 0;
    for (const QString &table : check->tableNames())
        rows += check->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(schema_sql::quoteIdent(table))).toLongLong();
    if (rows == 0) {
        out.nothingSaved = true;
        throw DbError(err::NotADatabase, QStringLiteral("No record of the damaged file can be read."));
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

// The run's files and the order of its steps are what start-up reads when
// a run was cut short (RepairLeftovers.cpp): the work copy's name is taken
// before the backup is made, and goes when the copy replaces the file; the
// backup is written whole under a name of its own, and once the copy is
// built and sound it is renamed the swap backup, removed after the swap. A
// backup kept (rows that could not be read, or a file read page by page)
// keeps the backup's name.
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
        // Fold a left-over journal into the file so that the backup is whole
        // (the repair holds the file alone, the shared connection closed).
        try {
            auto db = Database::open(path, Database::Mode::Private);
            db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        } catch (const DbError &) {
        }
        if (!reserveFile(run.work()))
            throw DbError(err::Io, QStringLiteral("The work copy %1 could not be made.").arg(run.work()));
        reserved = true;
        // One backup per state of the file: a backup that already holds
        // these very bytes (an earlier attempt on the same damaged file)
        // serves again.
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
        SalvageNotes notes;
        buildCopy(path, run.work(), salvage, out, notes);
        if (salvage) {
            out.tablesMadeAnew = completeSchema(run.work());
            keepCounters(run.work(), notes);
        }
        removeSidecars(run.work());
        if (!syncFile(run.work()))
            throw DbError(err::Io, QStringLiteral("The work copy %1 could not be written to the disk.").arg(run.work()));
        // A file that had to be read page by page keeps its backup, whatever
        // the salvage judged it saved: that copy is the way back.
        const bool keepBackup = out.rowsLost || out.readByPages;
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
                      QStringLiteral("The repair of %1 could not read some records; the file as it was is kept as %2.")
                          .arg(path, out.backupKept),
                      QStringLiteral("RepairDataFile"));
    else if (out.ok && out.readByPages)
        writeErrorLog(state().errorLog, err::NotADatabase,
                      QStringLiteral("The repair of %1 read it page by page and found no record missing; the file as it was is kept as %2.")
                          .arg(path, out.backupKept),
                      QStringLiteral("RepairDataFile"));
    else if (!out.ok)
        writeErrorLog(state().errorLog, out.errorNumber,
                      QStringLiteral("The repair of %1 failed: %2").arg(path, out.errorText), QStringLiteral("RepairDataFile"));
    if (out.ok && !out.tablesMadeAnew.isEmpty())
        writeErrorLog(state().errorLog, err::NotADatabase,
                      QStringLiteral("The repair of %1 made these tables anew, empty: %2.").arg(path, out.tablesMadeAnew.join(QStringLiteral(", "))),
                      QStringLiteral("RepairDataFile"));
    return out;
}

void showRepairOutcome(const QString &path, const RepairOutcome &out)
{
    const QString madeAnew = out.tablesMadeAnew.isEmpty()
        ? QString()
        : QStringLiteral("\n\nThese tables could not be found and were made anew, empty: %1.").arg(out.tablesMadeAnew.join(QStringLiteral(", ")));
    if (out.ok && !out.rowsLost && !out.readByPages && madeAnew.isEmpty())
        prompter().message(withSupport(QStringLiteral("Data files successfully repaired.")), suiteTitle(), Prompter::Icon::Information);
    else if (out.ok && !out.rowsLost && out.readByPages)
        prompter().message(withSupport(QStringLiteral("Data files repaired. The file could not be read whole and was read page by "
                                                      "page; no record was found missing, but the file as it was before the repair is "
                                                      "kept as %1, in case one was missed.")
                                           .arg(out.backupKept) +
                                       madeAnew),
                           suiteTitle(), Prompter::Icon::Warning);
    else if (out.ok && !out.rowsLost)
        prompter().message(withSupport(QStringLiteral("Data files repaired.") + madeAnew), suiteTitle(), Prompter::Icon::Warning);
    else if (out.ok)
        prompter().message(withSupport(QStringLiteral("Data files repaired, but some records could not be read and were not "
                                                      "recovered. The file as it was before the repair is kept as %1.")
                                           .arg(out.backupKept) +
                                       madeAnew),
                           suiteTitle(), Prompter::Icon::Warning);
    else if (out.notADatabase)
        prompter().message(out.errorText + QStringLiteral("\n\nThere is nothing in it to repair; it is left as it is."),
                           suiteTitle(), Prompter::Icon::Warning);
    else if (out.nothingSaved)
        prompter().message(withSupport(QStringLiteral("The database file %1 cannot be repaired: not one of its tables or records "
                                                      "can be read. It is left as it is.\n\n%2")
                                           .arg(path, backupsText(path))),
                           suiteTitle(), Prompter::Icon::Critical);
    else
        prompter().message(withSupport(QStringLiteral("Error while attempting to repair file %1:\n\n(%2) %3")
                                           .arg(path)
                                           .arg(out.errorNumber)
                                           .arg(out.errorText)),
                           suiteTitle(), Prompter::Icon::Warning);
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
