// What start-up does with the files of a repair or compaction of this
// station whose run is over (killed, or the machine stopped). A run holds
// every station out of the file (the stations' lock, which names the file
// itself) from before it makes its first file until its work folder is
// gone, so a run is known to be over only while this start holds them out
// in turn: never by the station's host name and process number, which
// another station of the same name (a container, a machine cloned from one
// image) may share, each in its own space of process numbers. A start that
// cannot hold them out (another station or a run has the file) removes
// nothing, and the files wait for a start that can. The run
// writes its result into the file through the engine as one transaction, so
// the file is as the run found it or as it made it (the engine finishes or
// undoes that transaction at the next open); only a file the engine could
// not open at all was replaced, by one rename of the work copy, its backup
// taken before. The files of a run (RepairFiles.h, and the order of the
// steps in Repair.cpp):
//   - its work folder holds no copy that is the one good one (a backup in
//     it was written before the file changed): it goes, with what the run
//     made in it;
//   - its backup is one the run took before it changed the file: it goes
//     only when the file holds the very same bytes (the run never changed
//     it, or changed it back);
//   - the logs of a backup without the backup were being given their
//     names before it: they go.
// A backup is never removed while the file is missing: the newest whole one
// is put back in the file's place, under the file's name, made new there.
// Only this file's runs are touched, known by their names (the file's whole
// name first) and by what stands under them; anything else beside the file
// is left alone.
#include "Repair.h"

#include "ErrorLog.h"
#include "ProgramState.h"
#include "RepairFiles.h"
#include "SchemaCheck.h"

#include "platform/db/Database.h"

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

// One cut-short run of this station on the file.
struct Run {
    RunFiles files;
    bool working = false; // its work folder is there

    // Its backup, when one stands under its name.
    QString backup() const { return madeByARun(files.backup(), RunFile::Kind::Backup) ? files.backup() : QString(); }
};

// The runs of this station whose files lie beside the file (known by their
// names and what stands under them: a user's own copy, or another file's
// run, is no run of this file's). Whether each is over, their names do not
// say: the caller holds every station out.
QList<Run> cutShortRuns(const QString &path)
{
    QMap<QString, Run> runs;
    for (const QString &name : QDir(QFileInfo(path).absolutePath())
                                   .entryList({stationRepairPrefix(path) + QStringLiteral("*")},
                                              QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const auto file = runFileOf(name, path);
        if (!file || !file->thisStation)
            continue;
        if (!madeByARun(QFileInfo(path).absolutePath() + QLatin1Char('/') + name, file->kind))
            continue;
        Run &run = runs[file->files.stem];
        run.files = file->files;
        if (file->kind == RunFile::Kind::Work)
            run.working = true;
    }
    return runs.values();
}

// Puts the newest whole backup in the place of a file that is missing: a
// copy of it, logs and all, made in a work folder of this start's, given
// the file's name where nothing stands under it. The backup goes once the
// file put back reads whole.
void putBackBackup(const QString &path, const QList<Run> &runs)
{
    QList<Run> candidates;
    for (const Run &run : runs)
        if (!run.backup().isEmpty())
            candidates << run;
    std::sort(candidates.begin(), candidates.end(), [](const Run &x, const Run &y) {
        return QFileInfo(x.files.backup()).lastModified() > QFileInfo(y.files.backup()).lastModified();
    });
    for (const Run &c : candidates) {
        if (stateOf(c.files.backup(), Database::Mode::Private) != FileState::Whole)
            continue;
        NewRun put = newRun(path);
        if (!put.made.ok())
            return;
        // A log left beside the missing file would be applied to the one put back.
        removeSidecars(path);
        const bool placed = copyWithLogs(c.files.backup(), put.files.restoring()) == 0 &&
                            placeWithLogs(put.files.restoring(), path).ok();
        removeDatabaseFile(put.files.restoring());
        removeWorkFolder(put.files, put.folder);
        if (!placed)
            return;
        writeErrorLog(state().errorLog, 0,
                      QStringLiteral("The database file %1 was missing; it was put back from %2, the backup of a repair that was "
                                     "cut short.")
                          .arg(path, c.files.backup()),
                      QStringLiteral("CheckDatabase"));
        if (stateOf(path, Database::Mode::Private) == FileState::Whole)
            removeDatabaseFile(c.files.backup());
        return;
    }
}

} // namespace

void cleanLeftoverRepairFiles(const QString &dbPath)
{
    // The run worked on the file a link names, beside it.
    const QString path = fileItNames(dbPath);
    if (cutShortRuns(path).isEmpty())
        return;
    // Every run of the file is over while no other station, and no run,
    // has it; the runs are looked for again once that is so.
    StationsOut exclusive;
    if (!exclusive.acquire(dbPath))
        return;
    const QList<Run> runs = cutShortRuns(path);
    for (const Run &run : runs)
        if (run.working)
            removeLeftWorkFolder(run.files);
    if (stateOf(path, Database::Mode::Private) == FileState::Missing)
        putBackBackup(path, runs);
    for (const Run &run : runs) {
        const QString bak = run.backup();
        // Logs of a backup that is not there were given their names
        // before it, or are left of one removed: no file's.
        if (bak.isEmpty()) {
            for (const QString &log : logSuffixes())
                if (madeByARun(run.files.backup() + log, RunFile::Kind::Backup))
                    removeFile(run.files.backup() + log);
            continue;
        }
        if (sameWithLogs(bak, path))
            removeDatabaseFile(bak);
    }
}

} // namespace dk
