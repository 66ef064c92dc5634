#pragma once

#include "platform/files/HeldFolder.h"
#include "platform/files/OfdLock.h"
#include "platform/files/PlainFile.h"

#include <QString>
#include <QStringList>

#include <optional>

// The files a repair or compaction makes beside the database, and the file
// steps it takes with them, each of which leaves whole files behind when the
// process is killed between two of them. Every file a run makes is made new
// by the run: never opened through a link, never a FIFO, device or folder it
// did not make; a name someone else took is never written through, waited
// on or removed.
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
// The size of the file and of its logs together.
qint64 sizeWithLogs(const QString &p);
// Whether a rollback journal beside the file is hot: it holds a write that
// was cut short (its header whole, and no writer holds the file), with which
// the next open of the file undoes that write. Read before this process
// holds the file: it opens the file and closes it again, never waiting on a
// FIFO. Anything but a regular file under the journal's name (a FIFO, a
// link put there since the run looked) is no journal: taken says what
// stands there, and the answer is false.
bool hasHotJournal(const QString &p, QString *taken);

// Removes one file; false when there was none (or it could not be removed).
bool removeFile(const QString &p);
// Removes a database file's journal files: a stale one would be applied to
// the next file of that name. The folder is written to the disk after.
void removeSidecars(const QString &p);
// Removes a database file with its journal files, and writes the folder to
// the disk.
void removeDatabaseFile(const QString &p);

// The database file a path names: the file at the end of its symbolic
// links (there or not), else the path itself. A run works on that file, in its folder, and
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

// The start of the names of this station's runs on the file: the file's
// whole name, then "." and the station and "." (then the process number,
// "-", five digits): "hvdata.mdb.<station>.".
QString stationRepairPrefix(const QString &path);

// The files of one run, named after one stem in the database's folder,
// "<file name>.<station>.<process>-<nnnnn>", so that start-up can tell whose
// file and which station's run made them (whether that run is over, the
// name does not say: two stations of one host name may share a process
// number, each in a space of numbers of its own):
//   work folder  stem.work   a folder the run makes for itself, which only
//                            its user may reach: the work copy ("copy",
//                            the repaired or compact copy being built, with
//                            the engine's journal files of it), a backup
//                            being written ("backup", with its logs) and a
//                            copy being put back ("restore"); it goes at
//                            the end of the run
//   backup       stem.bak    the file as the run found it (with its -wal or
//                            -journal when the file had one), written in
//                            the work folder and given this name, the logs
//                            first, once whole; a run whose own stem's
//                            backup name is taken gives it another stem of
//                            its process
// The run holds its work folder by descriptor (files::HeldFolder) and
// reaches what is in it only through it (held), never by the folder's name.
struct RunFiles {
    QString stem; // folder and name, without an ending
    QString held; // the work folder as the run reaches it, through the descriptor it holds
    QString work() const { return stem + QStringLiteral(".work"); }
    QString copy() const { return inWork(QStringLiteral("copy")); }
    QString backupBeingWritten() const { return inWork(QStringLiteral("backup")); }
    QString restoring() const { return inWork(QStringLiteral("restore")); }
    QString backup() const { return stem + QStringLiteral(".bak"); }

private:
    // Nothing in a work folder the run does not hold.
    QString inWork(const QString &name) const { return held.isEmpty() ? QString() : held + QLatin1Char('/') + name; }
};

// A new run of this process on the database file: the first stem whose
// names nothing stands under, its work folder made and held, and its work
// copy in it, empty. Fails with the system's words when no folder can be
// made there, or, with EBUSY, when the folder made was taken from under
// its name before the run held it.
struct NewRun {
    RunFiles files;
    files::FileStep made;
    files::HeldFolder folder;
};
NewRun newRun(const QString &dbPath);
// Removes what the run made in its work folder, through the folder held,
// and then the folder's name while it still stands for that folder; lets go
// of the folder. "" when the folder is gone; else words that say what
// stands under its name instead (left as it is: the folder, emptied, stays
// wherever it was taken), or why it could not be removed.
QString removeWorkFolder(const RunFiles &run, files::HeldFolder &folder);
// The same for the work folder of a run of this user's whose process is
// gone, held first by its name (anything else under that name is left as
// it is).
void removeLeftWorkFolder(const RunFiles &run);

// Gives a file written in a work folder (with its logs) its name `to`,
// where nothing stands under it or its logs' names: the logs first, the
// file last, the folder written to the disk. On failure all of them are
// back where they were written (EEXIST: a name was taken).
files::FileStep placeWithLogs(const QString &written, const QString &to);
// Gives a backup written in the work folder (with its logs) a backup's name
// beside the file: its run's, or, where something stands under that name or
// under one of its logs', the next free one of its process. The logs take
// their names first, the backup last, and the folder is written to the
// disk. The backup's name, or "" with why set.
QString placeBackup(const RunFiles &run, const QString &written, QString *why);

// A file of a run, known by its name: the stem of a run and one of its
// endings, with a log of a backup ("-journal", "-wal"). A run removes,
// renames or writes over no file but these: a user's own copy beside the
// database (hvdata.save.bak, or a name that merely starts like a run's), or
// another database file's run (shop.db beside shop.mdb), is none of them,
// whatever bytes it holds.
struct RunFile {
    enum class Kind { Work, Backup };
    RunFiles files;           // the run it belongs to
    bool thisStation = false; // made by a run of this station (of its host name)
    Kind kind = Kind::Work;
    QString log;              // "" for the run's file itself, else the ending of a backup's log
};
// The file of a run on that database file that a name in its folder is, any
// station's; nothing when its name is not one a run on that file gives.
std::optional<RunFile> runFileOf(const QString &fileName, const QString &dbPath);
// Whether a run's name holds what the run made there: a regular file (a
// backup, a log of one), or a folder of this user's (a work folder); never
// what someone else put under the name.
bool madeByARun(const QString &p, RunFile::Kind kind);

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
// A disk that reports an error fails it.
bool syncFolder(const QString &p);
// Copies a file whole, with its rights where the process may give them
// (takeRights), into a new file `to` that the copy makes, written to the
// disk. The system's error number when it failed (the new file removed).
int copyWhole(const QString &from, const QString &to);
// Copies a database file whole with each of its logs that holds anything,
// each into a new file beside `to`. The system's error number when it failed.
int copyWithLogs(const QString &from, const QString &to);
// Renames a file in one step, replacing what was there, and writes the
// folder to the disk: for a file that takes the database file's place.
bool moveFile(const QString &from, const QString &to);
// Whether two regular files hold the same bytes.
bool sameContents(const QString &a, const QString &b);
// Whether a backup taken with its logs holds the database file as it stands
// with its logs: the same bytes, each log as it was (none where it had none).
bool sameWithLogs(const QString &backup, const QString &dbPath);

} // namespace dk::repair_files
