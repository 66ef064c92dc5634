#pragma once

#include "platform/files/OfdLock.h"

#include <QString>
#include <QStringList>

#include <optional>

// The files a repair or compaction makes beside the database, and the file
// steps it takes with them, each of which leaves whole files behind when the
// process is killed between two of them.
namespace dk::repair_files {

// The journal files the engine keeps beside a database file.
QString walOf(const QString &p);
QString shmOf(const QString &p);
// The logs among them, by what each adds to the file's name: they hold part
// of the file's state (its write-ahead log, and a rollback journal left hot
// by a write that was cut short, with which the next open rolls the file
// back). A copy of the file is the file's very state only with its logs.
const QStringList &logSuffixes();
// Whether a log beside the file holds anything.
bool hasLog(const QString &p);
// Whether a rollback journal beside the file is hot: it holds a write that
// was cut short (its header whole, and no writer holds the file), with which
// the next open of the file undoes that write. Read before this process
// holds the file: it opens the file and closes it again.
bool hasHotJournal(const QString &p);

// Removes one file; false when there was none (or it could not be removed).
bool removeFile(const QString &p);
// Removes a database file's journal files: a stale one would be applied to
// the next file of that name. The folder is written to the disk after.
void removeSidecars(const QString &p);
// Removes a database file with its journal files, and writes the folder to
// the disk.
void removeDatabaseFile(const QString &p);

// The database file a path names: the file at the end of its symbolic
// links, else the path itself. A run works on that file, in its folder, and
// leaves a link as it is.
QString fileItNames(const QString &path);

// Holds every other station out of a database file while it lives: the
// station lock of the file, which names the file itself whatever path or
// link a station opened it by, taken exclusively. A lock file the hold made
// goes with it.
class StationsOut {
public:
    ~StationsOut();
    // False when another station holds the file, or when the lock cannot be
    // taken (failure() says why).
    bool acquire(const QString &path);
    void release();
    // The system's error number when the lock file could not be opened or
    // made (a folder that cannot be written, no room, no inode), 0 when
    // another station holds the file.
    int failure() const { return m_lock.failure(); }
    // Words naming the lock file when it stands there and cannot be taken
    // (whose it is, its rights, or what stands there), else "".
    QString refusal() const { return m_lock.refusal(); }

private:
    files::LockFile m_lock;
};

// The start of the names of this station's backups and work copies of the
// file: "hvdata.<station>." (then the process number, "-", five digits).
QString stationRepairPrefix(const QString &path);

// The files of one run, all named after one stem in the database's folder,
// "hvdata.<station>.<process>-<nnnnn>", so that start-up can tell which run
// made them and whether its process is gone:
//   work copy   stem.tmp   the repaired or compact copy being built (with the
//                          engine's journal files); made empty before the
//                          backup is made, written into the file (or, for a
//                          file the engine cannot open, renamed into its
//                          place) and gone
//   swap backup stem.swap.bak  the file as the run found it (with its -wal
//                          or -journal when the file had one), standing in
//                          for the file only until the result is in place
//   backup      stem.bak   the same, once the run keeps it (anything found
//                          wrong in the file, a failure)
//   partial     stem.part  a copy being written, renamed to its name whole
struct RunFiles {
    QString stem; // folder and name, without an extension
    QString work() const { return stem + QStringLiteral(".tmp"); }
    QString backup() const { return stem + QStringLiteral(".bak"); }
    QString swapBackup() const { return stem + QStringLiteral(".swap.bak"); }
    QString partial() const { return stem + QStringLiteral(".part"); }
};
// A new run of this process on the database file: a stem no file in the
// folder uses.
RunFiles newRunFiles(const QString &dbPath);

// A file of a run, known by its name: the stem of a run and one of its
// files' endings, with at most one of the engine's journal files of it
// ("-journal", "-wal", "-shm"; a partial copy has none). A run removes,
// renames or writes over no file but these: a user's own copy beside the
// database (hvdata.save.bak, or a name that merely starts like a run's) is
// none of them, whatever bytes it holds.
struct RunFile {
    enum class Kind { Work, Backup, SwapBackup, Partial };
    RunFiles files;           // the run it belongs to
    bool thisStation = false; // made by a run of this station
    qint64 pid = 0;           // the process of that run
    Kind kind = Kind::Work;
    QString journal;          // "" for the run's file itself, else the ending of the engine's journal file of it
};
// The file of a run that a file in the database file's folder is, any
// station's; nothing when its name is not one a run gives.
std::optional<RunFile> runFileOf(const QString &fileName, const QString &dbPath);
bool processRunning(qint64 pid);

// Writes a file's contents to the disk.
bool syncFile(const QString &p);
// Gives a file the rights of another: its permission bits, its access list
// and other attributes, and its owner and group where the process may set
// them (else the group alone where it may; else neither, which is no
// failure). False when the permission bits could not be given. For a file
// that takes another's place.
bool takeRights(const QString &p, const QString &from);
// Writes the folder that holds a file to the disk: the renames and removals
// made in it so far stand, in the order they were made, before the next.
bool syncFolder(const QString &p);
// Copies a file whole, with its rights where the process may give them
// (takeRights): into `partial`, written to the disk, then renamed to `to` in
// one step, replacing what was there. False when it failed; the partial copy
// is removed then and `to` is as it was.
bool copyWhole(const QString &from, const QString &to, const QString &partial);
// Renames a file in one step, replacing what was there, and writes the
// folder to the disk.
bool moveFile(const QString &from, const QString &to);
// Copies each log of a database file that holds anything, whole, beside `to`.
bool copyLogs(const QString &from, const QString &to, const QString &partial);
// Copies a database file whole with its logs, the logs first and the file
// last: a copy cut short is missing, never a file beside logs that are not
// its own.
bool copyWithLogs(const QString &from, const QString &to, const QString &partial);
// Renames a backup with its logs, the logs first.
bool moveBackup(const QString &from, const QString &to);
// Whether two files hold the same bytes.
bool sameContents(const QString &a, const QString &b);
// Whether a copy holds the database file's very state: the same bytes, and
// neither has a log beside it that holds anything.
bool sameState(const QString &copy, const QString &dbPath);
// Puts a backup in the database file's place, replacing the file in one
// step. A backup with logs: the file is removed first, then the logs and
// last the file are copied, so that a cut leaves the file missing, never
// beside a log that is not its own.
bool restoreBackup(const QString &backup, const QString &dbPath, const QString &partial);

} // namespace dk::repair_files
