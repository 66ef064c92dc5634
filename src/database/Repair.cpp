#include "Repair.h"

#include "Messages.h"
#include "NewDatabase.h"
#include "ProgramSchema.h"
#include "ProgramState.h"
#include "RepairFiles.h"
#include "RepairHold.h"
#include "RepairMessages.h"
#include "RepairRoom.h"
#include "RunBackup.h"
#include "Salvage.h"
#include "SalvageIndexes.h"
#include "SchemaCheck.h"
#include "SharedDatabase.h"

#include "platform/MemoryRunOut.h"
#include "platform/db/EngineMemoryBudget.h"
#include "platform/Services.h"
#include "platform/db/Database.h"
#include "platform/db/EngineTempFolder.h"
#include "platform/db/FullCheck.h"
#include "platform/db/LogFold.h"
#include "platform/db/PageSalvage.h"
#include "platform/db/SchemaSql.h"
#include "platform/files/CrashPoint.h"
#include "platform/files/FileBytes.h"
#include "platform/files/HeldFolder.h"
#include "platform/files/EngineFiles.h"
#include "platform/files/PlainFile.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"
#include "platform/db/SqlNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dk {

using namespace db;

namespace {

using namespace repair_files;

// Empties the work copy, keeping its name and the file itself. The engine
// may hold it open (the hold that writes the result into the file reads
// it): it is emptied through the engine's own descriptor then, so that no
// lock of the engine's is dropped; else through one opened as a regular file.
void emptyWorkCopy(const QString &work)
{
    removeSidecars(work);
    bool emptied = false;
    struct stat st {};
    if (files::statReached(work, &st) && files::useEngineDescriptor(st, [&](int fd) { emptied = ::ftruncate(fd, 0) == 0; })) {
    } else if (const files::FileOpen opened = files::openPlain(work, O_WRONLY | O_TRUNC); opened.ok()) {
        ::close(opened.fd);
        emptied = true;
    }
    if (!emptied)
        throw DbError(err::Io, QStringLiteral("The work copy %1 could not be emptied.").arg(files::HeldFolder::named(work)));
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
        rows[t] = db.scalar(QStringLiteral("SELECT count(*) FROM main.") + schema_sql::quoteIdent(t) + QStringLiteral(" NOT INDEXED")).toLongLong();
    return rows;
}

// Whether any table of the file holds a row, read through the table itself.
bool holdsAnyRow(Database &db)
{
    for (const QString &t : ownTables(db))
        if (db.first(QStringLiteral("SELECT 1 FROM main.") + schema_sql::quoteIdent(t) + QStringLiteral(" NOT INDEXED LIMIT 1")))
            return true;
    return false;
}

// Whether the engine reads the file's texts as the file holds them: not
// where its header names another encoding than the one they are in
// (PageFile::encodingOverruled), which the engine would read them in.
bool engineReadsTexts(const QString &path)
{
    PageSalvage pages;
    return !pages.open(path) || !pages.encodingOverruled();
}

// Why a compaction cannot run: the file is damaged, and a repair is the way.
DbError notCompactable()
{
    return DbError(err::NotADatabase, QStringLiteral("The database is damaged and cannot be compacted; repair it."));
}

// A compaction's copy: the engine's copy of a sound file, taken as it is
// (it holds the rows of the file, no fewer and no others). A file whose
// texts the engine would misread is one to repair.
void compactCopy(const QString &path, const QString &work)
{
    if (!engineReadsTexts(path))
        throw notCompactable();
    try {
        // The compaction holds the file, the shared connection closed; its
        // journal stays as it is.
        auto src = Database::open(path, Database::Mode::Private, Database::Journal::AsItIs);
        src->exec(QStringLiteral("VACUUM INTO ?"), {work});
        return;
    } catch (const DbError &e) {
        // What the system refused is no damage: told as itself.
        if (isSystemCause(e)) {
            emptyWorkCopy(work);
            throw;
        }
    }
    emptyWorkCopy(work);
    throw notCompactable();
}

// The engine's copy of a damaged file, at work, when it can be trusted
// whole: only when the file itself passes the engine's check (every page
// used once and of its right kind, every row within its table's rules;
// anything that check names, its findings, sends the file to the salvage)
// and the copy holds as many rows of each table as the file. The file is
// read without changing it. The engine reads the file's texts in the
// encoding its header names: a file whose texts are in another is not read
// through it at all (the salvage tells the disagreement).
bool engineCopy(const QString &path, const QString &work, RepairOutcome &out)
{
    if (!engineReadsTexts(path))
        return false;
    try {
        std::map<QString, qint64> rows;
        {
            auto src = Database::open(path, Database::Mode::Private, Database::Journal::AsItIs);
            out.checkFindings = src->integrityProblems(true);
            if (!out.checkFindings.isEmpty())
                return false;
            rows = rowsByTable(*src);
            src->exec(QStringLiteral("VACUUM INTO ?"), {work});
        }
        // The work copy is a file of its own.
        auto copy = Database::open(work, Database::Mode::Private);
        if (rowsByTable(*copy) == rows)
            return true;
        out.checkFindings << QStringLiteral("the engine's copy of the file holds other rows than the file");
    } catch (const DbError &e) {
        // What the system refused (no room, a file-size limit, memory run
        // out) says nothing of the file: the repair stops in its words.
        if (isSystemCause(e))
            throw;
        out.checkFindings << e.description();
    }
    return false;
}

// The tables of the program's schema that the repaired copy lacks (the
// salvage could not find them) are made in it, empty, and the indexes of
// the program's schema that its tables lack are made over their rows, so
// that the program can start on it. Rows a unique index made so refuses:
// the first of each key is kept, the others are lost.
void completeSchema(const QString &work, const QList<SchemaObject> &program, RepairOutcome &out)
{
    // The work copy is a file of its own.
    auto db = Database::open(work, Database::Mode::Private);
    db->setTriggersFire(false);
    db->scalar(QStringLiteral("PRAGMA threads = ") + QString::number(engineWorkerThreads()));
    Transaction t(*db);
    out.tablesMadeAnew = addMissingTables(*db);
    QStringList indexes;
    QList<SchemaObject> tables;
    for (const auto &r : db->query(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL")))
        if (r.text("type") == QLatin1String("index"))
            indexes << r.text("name");
        else if (r.text("type") == QLatin1String("table") && !hasSqlName(out.tablesMadeAnew, r.text("name")))
            tables.append({r.text("type"), r.text("name"), r.text("name"), r.text("sql")});
    QList<SchemaObject> missing;
    for (const SchemaObject &o : program)
        if (o.type == QLatin1String("index") && !hasSqlName(indexes, o.name))
            missing << o;
    for (const IndexPlan &plan : planIndexes(tables, {}, missing, &out.indexesNotMade)) {
        try {
            const qsizetype dropped = makeIndex(*db, plan).size();
            // An index that lost rows to its uniqueness is no index built
            // anew without loss: its rows are told lost.
            if (dropped > 0) {
                out.lost.append({RecordsLost::Where::Table, plan.table, qint64(dropped)});
                out.rowsLost = true;
            } else {
                out.indexesBuiltAnew << plan.name;
            }
        } catch (const DbError &e) {
            rethrowSystemCause(e);
            out.indexesNotMade << plan.name;
        }
    }
    t.commit();
    db->close();
}

// Each finding of the engine's check of the damaged file is answered by
// what the repair counted or mended (rows lost or held two ways, pages
// read one by one, counters, tables and indexes made anew); findings that
// nothing answers leave the repair not sure of the file.
void answerFindings(RepairOutcome &out)
{
    if (out.checkFindings.isEmpty())
        return;
    RepairOutcome rest = out;
    rest.checkFindings.clear();
    rest.logFolded = false; // folded before the check: it answers nothing the check found
    out.unaccounted = !rest.anythingFound();
}

// Builds the repaired copy of the file at work: the engine's copy when it
// can be trusted, otherwise the salvage's, which accounts for every row.
// Either is given the tables and indexes the program needs and counters
// that hand out no number used before, and stands only once it passes the
// engine's full check (every index against its table). The engine's copy
// carries the file's indexes over as they are, so its full check stands for
// the file's: what it finds sets it aside for the salvage's, and keeps the
// file.
void buildRepairedCopy(const QString &path, const QString &work, RepairOutcome &out)
{
    const QList<SchemaObject> program = programSchema();
    bool salvaged = !engineCopy(path, work, out);
    for (;;) {
        SalvageNotes notes;
        if (salvaged) {
            emptyWorkCopy(work);
            salvageInto(path, work, program, out, notes);
            // The work copy is a file of its own.
            if (!holdsAnyRow(*Database::open(work, Database::Mode::Private))) {
                out.nothingSaved = true;
                throw DbError(err::NotADatabase, QStringLiteral("No record of the damaged file can be read."));
            }
        }
        completeSchema(work, program, out);
        keepCounters(work, notes, out);
        makeViewsAndTriggers(work, notes, out);
        // The work copy is a file of its own. Its rows all met their
        // tables' rules on the way in (the file's own check held them to
        // them, or the copy's inserts did), so its check is of its
        // structure and of every index against its table.
        const QStringList problems = fullCheckOfFile(work);
        if (problems.isEmpty()) {
            answerFindings(out);
            return;
        }
        if (salvaged)
            throw DbError(err::NotADatabase, QStringLiteral("The repaired copy is not sound: %1").arg(problems.first()));
        out.checkFindings << problems;
        out.tablesMadeAnew.clear();
        out.indexesBuiltAnew.clear();
        out.indexesNotMade.clear();
        out.objectsNotMade.clear();
        out.textsNotRun.clear();
        out.lost.clear();
        out.rowsLost = false;
        out.countersRebuilt = false;
        salvaged = true;
    }
}

// The repaired copy, built with the engine's work files (its sorts) in the
// run's work folder beside the file, where the copy is: the system's
// temporary folder may have no room for them. A step that finds no room
// says where.
void buildInFolder(const QString &path, const QString &work, bool salvage, RepairOutcome &out)
{
    EngineTempFolder temp(QFileInfo(work).absolutePath());
    try {
        if (salvage)
            buildRepairedCopy(path, work, out);
        else
            compactCopy(path, work);
    } catch (const DbError &e) {
        if (e.number() == err::DiskFull)
            throw noRoom(path, e);
        throw;
    }
}

// Whether the file's log holds changes to fold into it.
bool hasLogToFold(const QString &path)
{
    return QFileInfo(walOf(path)).size() > 0 && Database::logHoldsChanges(path);
}

// Folds the file's log into it, whole, so that every read of the file (the
// salvage reads its pages) finds every row committed to it. The run holds
// every writer out, so the log takes no new change meanwhile; but a program
// of another kind (one that takes no station lock) may be reading it and
// hold the log back: a log that holds changes the run cannot fold in
// refuses the run. The backup, taken before, holds the file and its log as
// found; a log folded in changed the file, and the backup is kept (a log
// beside the file need not be its own). The fold never reads the file's
// schema: the file is yet to be judged, and a schema the engine cannot
// read (a header that names another text encoding) holds no log back.
void foldLog(const QString &path, RepairOutcome &out)
{
    if (QFileInfo(walOf(path)).size() == 0)
        return;
    try {
        const LogFold fold = foldLogInto(path);
        if (fold.frames == 0)
            return;
        if (fold.whole()) {
            out.logFolded = true;
            return;
        }
    } catch (const DbError &e) {
        if (!Database::logHoldsChanges(path))
            return;
        if (!isInUseElsewhere(e))
            throw DbError(e.number(), QStringLiteral("The log %1 holds changes that cannot be folded into the file (%2).")
                                          .arg(walOf(path), e.description()));
    }
    out.inUse = true;
    throw DbError(err::Locked, QStringLiteral("The database file %1 is in use by another program: its log %2 holds changes that "
                                              "cannot be folded into the file while that program reads it.")
                                   .arg(path, walOf(path)));
}

// A file the engine cannot open at all (its header cannot be read: no one
// can have it open to any use) is the one kind the result may not be
// written into: the result takes its place as a new file, with its rights,
// access lists and attributes, in one rename, the file's logs removed first
// (a log left beside the new file would be applied to it). `replaced` is
// set the moment the result stands in the file's place.
void replaceFile(const QString &file, const QString &work, bool &replaced)
{
    removeSidecars(work);
    if (!takeRights(work, file))
        throw DbError(err::Io, QStringLiteral("The permission bits of %1 could not be given to the copy %2 that is to take its place.")
                                   .arg(file, files::HeldFolder::named(work)));
    if (!syncFile(work))
        throw DbError(err::Io, QStringLiteral("The work copy %1 could not be written to the disk.").arg(files::HeldFolder::named(work)));
    removeSidecars(file);
    if (!files::renameReplacing(work, file))
        throw DbError(err::Io, QStringLiteral("The repaired file could not be put in place of %1 (%2).")
                                   .arg(file, QString::fromLocal8Bit(std::strerror(errno))));
    replaced = true;
    crash::point("repair file renamed");
    if (!syncFolder(file))
        throw DbError(err::Io, QStringLiteral("The repaired file took the place of %1, but its folder could not be written to the disk: "
                                              "after a power cut it might not stand there.")
                                   .arg(file));
}

// The refusal of a file beside which a name the engine keeps holds no
// regular file: the engine's own words for it, else what was found there.
QString namesBesideRefusal(const QString &path, const QString &found)
{
    const QString why = Database::whyNamesBesideTaken(path);
    return why.isEmpty() ? QStringLiteral("The database file %1 cannot be opened: %2.").arg(path, found) : why;
}

// A repair or compaction, step by step: the file held against every other
// writer, the room it needs counted, the copy built and checked, the result
// written into the file, the file let go. The backup is taken only when the
// run has something to keep it for (a journal to roll back, a log to fold
// in, anything the copy finds wrong in the file), before anything changes
// the file. A path that is a symbolic link is left as it is: the run works
// on the file it names, its own files beside it.
RepairOutcome rebuildInPlace(const QString &path, bool salvage)
{
    RepairOutcome out;
    const QString file = fileItNames(path);
    RepairHold hold(path, file);
    std::optional<RunBackup> backup;
    bool replaced = false;
    // A failure leaves the file as found, or keeps the backup the run took.
    const auto failed = [&](int number, const QString &text) {
        out.errorNumber = number;
        out.errorText = text;
        hold.letGoOfFile();
        if (backup)
            out.backupKept = backup->keepAfterFailure(replaced, &out.fileChanged);
        hold.release();
    };
    const auto runOutOfMemory = [&] {
        const MemoryRunOut e(salvage ? QStringLiteral("repairing the database file %1").arg(path)
                                     : QStringLiteral("compacting the database file %1").arg(path));
        failed(e.number(), e.description());
    };
    // Under a limit of the address space the engine's heap ends where the
    // room does, so that the run meets memory run out as the engine's error.
    const EngineMemoryBudget budget;
    try {
        // A file of two names (two logs, two locks), or a name the engine
        // keeps beside it that is no regular file, is refused untouched.
        for (const QString &why : {Database::whyNotOneName(path), Database::whyNamesBesideTaken(path)})
            if (!why.isEmpty())
                throw DbError(err::General, why);
        hold.holdStations(out);
        // Bytes that are no database hold nothing to repair or compact: no backup is made of them.
        if (const QString why = whyNotADatabase(file); !why.isEmpty()) {
            out.notADatabase = true;
            throw DbError(err::NotADatabase, QStringLiteral("The file %1 is not a database: %2.").arg(path, why));
        }
        if (const QString notWritable = notReplaceableText(file); !notWritable.isEmpty()) {
            out.readOnly = true;
            throw DbError(err::ReadOnly, notWritable);
        }
        // A write cut short, which the engine undoes as it takes hold of the
        // file, and a log to fold into it: the backup is the file as found,
        // its journal or log with it, taken before; told with what the copy
        // finds. A repair may find anything wrong in the file: it may need
        // one too. Something other than a journal put under the journal's
        // name since the look above is refused, never waited on.
        QString journalTaken;
        const bool hotJournal = hasHotJournal(file, &journalTaken);
        if (!journalTaken.isEmpty())
            throw DbError(err::General, namesBesideRefusal(path, journalTaken));
        countRoom(file, salvage || hotJournal || hasLog(file));
        backup.emplace(file, hold.makeRunFiles(out));
        // Before each step in the work folder: it is still the one the run
        // made (the run works through the folder it holds in any case).
        hold.checkRunFiles();
        if (hotJournal)
            backup->take();
        // Whether the log holds changes to fold in is asked with every
        // writer held out: no program of another kind adds to it after.
        const bool intoFile = hold.holdWriters(out);
        if (!backup->taken() && hasLogToFold(file)) {
            hold.checkRunFiles();
            backup->take();
        }
        foldLog(file, out);
        hold.checkRunFiles();
        buildInFolder(file, hold.run().copy(), salvage, out);
        out.hotJournal = hotJournal;
        // The backup goes only after a plain success: a file in which the
        // engine's check, the page census or the indexes found anything
        // keeps it, whatever the repair judged it saved: that copy is the
        // way back.
        const bool keep = out.keepsFile();
        if (keep && !backup->taken()) {
            hold.checkRunFiles();
            backup->take();
        }
        hold.checkRunFiles();
        if (intoFile) {
            hold.writeResult(out);
        } else {
            replaceFile(file, hold.run().copy(), replaced);
        }
        hold.release();
        if (keep)
            out.backupKept = backup->path();
        else
            backup->remove();
        out.ok = true;
    } catch (const DbError &e) {
        // Memory the engine was refused is told as the run's, as any.
        if (isMemoryRunOut(e))
            runOutOfMemory();
        else
            failed(e.number(), e.description());
    } catch (const std::bad_alloc &) {
        runOutOfMemory();
    }
    return out;
}

} // namespace

QString whyNotADatabase(const QString &path)
{
    // Read only as a regular file, never waiting on a FIFO: anything else
    // the name leads to is named for what it is. The engine may hold the
    // file in this process: it is read through what holds it then.
    files::FileBytes f;
    if (!f.open(path)) {
        const files::NameKind kind = files::kindReached(path);
        return kind == files::NameKind::Absent || kind == files::NameKind::Regular ? QString()
                                                                                   : QStringLiteral("it is %1").arg(files::kindWords(kind));
    }
    if (f.status().st_size == 0)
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
    logRepairOutcome(path, out);
    return out;
}

void showRepairOutcome(const QString &path, const RepairOutcome &out, const HelpPlace &help)
{
    prompter().message(repairOutcomeText(path, out), suiteTitle(), help, repairOutcomeIcon(out));
}

bool repairDataFile(const QString &path, bool showMessages, const std::function<void()> &beforeTelling)
{
    const auto ran = [&] {
        if (beforeTelling)
            beforeTelling();
    };
    if (!QFileInfo(path).isFile()) {
        ran();
        if (showMessages)
            prompter().message(withSupport(QStringLiteral("Could not locate file %1 for repair.").arg(path)), suiteTitle(),
                               help::repair(), Prompter::Icon::Information);
        return false;
    }
    // The shared connection is opened again after the run, whatever its outcome.
    const bool shared = state().db != nullptr;
    const RepairOutcome out = repairSharedFile(path);
    ran();
    if (showMessages)
        showRepairOutcome(path, out, help::repair());
    if (shared)
        openSharedDatabase();
    return out.ok;
}

} // namespace dk
