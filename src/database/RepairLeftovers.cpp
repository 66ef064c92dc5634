// What start-up does with the files of a repair or compaction of this
// station whose process is gone (killed, or the machine stopped). The run
// writes its result into the file through the engine as one transaction, so
// the file is as the run found it or as it made it (the engine finishes or
// undoes that transaction at the next open); only a file the engine could
// not open at all was replaced, by one rename of the work copy. The files
// of a run (RepairFiles.h, and the order of the steps in Repair.cpp):
//   - its work copy and a partial copy are never the one good copy: they go;
//   - its swap backup stood in for the file only until the result was in
//     place: it goes once the file is whole;
//   - its backup is one the run kept on purpose (anything found wrong in the
//     file, a failure): it goes only when the file holds the very same
//     bytes;
//   - the logs of a backup (its -wal, its -journal) without the backup were
//     being copied before it, or removed after it.
// A backup is never removed while the file is missing or not whole: it is
// put back in the file's place instead (a file that is there but not whole
// is kept first, as a backup of its own). What needs the file to itself
// (putting a backup back, comparing bytes) waits for a start when no other
// station has it open.
#include "Repair.h"

#include "ErrorLog.h"
#include "ProgramState.h"
#include "RepairFiles.h"
#include "SchemaCheck.h"

#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <algorithm>

namespace dk {

namespace {

using namespace repair_files;
using db::Database;

enum class FileState { Missing, Whole, NotWhole, InUse };

// Whether a database file opens and every page and record of it reads.
FileState stateOf(const QString &p, Database::Mode mode)
{
    const QFileInfo fi(p);
    if (!fi.isFile())
        return FileState::Missing;
    if (fi.size() == 0)
        return FileState::NotWhole;
    try {
        // A cut-short run's file, looked at before start-up opens the
        // shared connection.
        auto db = Database::open(p, mode);
        return db->integrityProblems(true, false).isEmpty() ? FileState::Whole : FileState::NotWhole;
    } catch (const db::DbError &e) {
        return isInUseElsewhere(e) ? FileState::InUse : FileState::NotWhole;
    }
}

// One cut-short run of this station.
struct Run {
    RunFiles files;
    bool working = false; // its work copy, or a journal file of it, is there

    QString backup() const
    {
        if (QFileInfo::exists(files.swapBackup()))
            return files.swapBackup();
        return QFileInfo::exists(files.backup()) ? files.backup() : QString();
    }
    // A backup that stands in for the file only until the run is over.
    bool disposable() const { return QFileInfo::exists(files.swapBackup()); }
};

// The runs whose files lie beside the file (known by their names: a user's
// own copy is no run's).
QList<Run> cutShortRuns(const QString &path)
{
    QMap<QString, Run> runs;
    for (const QString &name : QDir(QFileInfo(path).absolutePath())
                                   .entryList({stationRepairPrefix(path) + QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const auto file = runFileOf(name, path);
        if (!file || !file->thisStation || file->pid == QCoreApplication::applicationPid() || processRunning(file->pid))
            continue;
        Run &run = runs[file->files.stem];
        run.files = file->files;
        if (file->kind == RunFile::Kind::Work)
            run.working = true;
    }
    return runs.values();
}

// A rename of a backup with its logs cut between them: each log joins the
// file it belongs to.
void pairBackupLog(const Run &run)
{
    const QString a = run.files.backup(), b = run.files.swapBackup();
    for (const QString &log : logSuffixes())
        for (const auto &[file, other] : {std::pair{a, b}, std::pair{b, a}})
            if (QFileInfo::exists(file) && !QFileInfo::exists(other) && !QFileInfo::exists(file + log) &&
                QFileInfo::exists(other + log))
                moveFile(other + log, file + log);
}

// A run cut between removing the log of a file the engine could not open
// and replacing the file: the file is as it was when the backup was made,
// and the log it lost is the backup's.
void putBackRemovedLog(const QString &path, const Run &run)
{
    const QString bak = run.backup();
    if (!run.working || bak.isEmpty() || !hasLog(bak) || hasLog(path) || !QFileInfo(path).isFile() || !sameContents(bak, path))
        return;
    removeFile(shmOf(path));
    copyLogs(bak, path, run.files.partial());
}

// Puts the newest whole backup in the place of a file that is missing or not
// whole; a backup kept on purpose only for a missing file. The backup goes
// once the file put back reads whole. True when a backup was put back.
bool putBackBackup(const QString &path, const QList<Run> &runs, FileState file)
{
    struct Candidate {
        QString backup, partial;
        QDateTime made;
    };
    QList<Candidate> candidates;
    for (const Run &run : runs) {
        const QString bak = run.backup();
        if (!bak.isEmpty() && (file == FileState::Missing || run.disposable()))
            candidates.append({bak, run.files.partial(), QFileInfo(bak).lastModified()});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate &x, const Candidate &y) { return x.made > y.made; });
    for (const Candidate &c : candidates) {
        if (stateOf(c.backup, Database::Mode::Private) != FileState::Whole)
            continue;
        QString kept;
        if (file == FileState::NotWhole) {
            const RunFiles keep = newRunFiles(path);
            if (!copyWithLogs(path, keep.backup(), keep.partial()))
                return false;
            kept = keep.backup();
        }
        if (!restoreBackup(c.backup, path, c.partial))
            return false;
        const QString was = file == FileState::Missing
                                ? QStringLiteral("The database file %1 was missing").arg(path)
                                : QStringLiteral("The database file %1 could not be read whole (it is kept as %2)").arg(path, kept);
        writeErrorLog(state().errorLog, 0,
                      was + QStringLiteral("; it was put back from %1, the backup of a repair that was cut short.").arg(c.backup),
                      QStringLiteral("CheckDatabase"));
        if (stateOf(path, Database::Mode::Private) == FileState::Whole)
            removeDatabaseFile(c.backup);
        return true;
    }
    return false;
}

} // namespace

void cleanLeftoverRepairFiles(const QString &dbPath)
{
    // The run worked on the file a link names, beside it.
    const QString path = fileItNames(dbPath);
    const QList<Run> runs = cutShortRuns(path);
    if (runs.isEmpty())
        return;
    StationsOut exclusive;
    const bool alone = exclusive.acquire(dbPath);
    QList<bool> redundant;
    for (const Run &run : runs) {
        removeFile(run.files.partial());
        pairBackupLog(run);
        if (alone)
            putBackRemovedLog(path, run);
        redundant << (alone && !run.backup().isEmpty() && sameState(run.backup(), path));
    }
    FileState file = stateOf(path, alone ? Database::Mode::Private : Database::Mode::Shared);
    if (alone && (file == FileState::Missing || file == FileState::NotWhole) && putBackBackup(path, runs, file))
        file = stateOf(path, Database::Mode::Private);
    for (int i = 0; i < runs.size(); ++i) {
        const Run &run = runs.at(i);
        const QString bak = run.backup();
        // A backup's log may be the one the file lost: the run is left as it
        // is for a start that has the file to itself.
        if (!alone && hasLog(bak))
            continue;
        // A work copy is never the one good copy: the result goes into the
        // file as one transaction, or takes its place in one rename.
        if (run.working)
            removeDatabaseFile(run.files.work());
        if (!bak.isEmpty() && (redundant.at(i) || (file == FileState::Whole && run.disposable())))
            removeDatabaseFile(bak);
        // Logs of a backup that is not there (cut short while the backup
        // was written, its logs first, or removed, its logs last) are no
        // file's.
        if (bak.isEmpty()) {
            removeSidecars(run.files.backup());
            removeSidecars(run.files.swapBackup());
        }
    }
}

} // namespace dk
