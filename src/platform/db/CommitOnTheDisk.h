#pragma once

#include <QString>

#include <functional>

namespace dk::db {

// What the disk said of a commit after the commit was made. With the
// rollback journal (a file on a share, the posted-jobs file), the engine
// commits by removing the journal and, syncing in full, then has the folder
// written to the disk so that the removal outlives a power cut. A file
// system that keeps no folder of its own to write (its sync answers EINVAL
// or ENOTSUP: a VirtualBox or 9p shared folder, some Ceph mounts, CIFS on
// older kernels) has its names as written as they will be: nothing to tell,
// as the program's own folder syncs take it. Any other error of that write
// comes after the commit is made: the change is in the file, and what the
// disk cannot confirm is only that the journal's removal would outlive a
// power cut. So the engine's files layer notes the error and lets the
// engine go on as committed, and the connection whose commit it was tells
// it as that, never as a change not made.

// Noted by the engine's removal of a file (EngineSetUp) on this thread:
// the folder of path could not be written to the disk (the system's
// error number).
void noteFolderNotWritten(const char *path, int error);

// The error noted on this thread since the last take, taken: 0 when none.
struct FolderNotWritten {
    QString path; // the file whose removal the folder was to keep
    int error = 0;
};
FolderNotWritten takeFolderNotWritten();

// The words for a commit to dbPath that the disk did not confirm.
QString unconfirmedCommitWords(const QString &dbPath, const FolderNotWritten &what);

// Who tells the user: the program sets a teller once it can (the error log
// and a box); until then, and in a program without one, the words go to
// the standard error. The teller may be called on any thread.
void setUnconfirmedCommitTeller(std::function<void(const QString &words)> teller);
void tellUnconfirmedCommit(const QString &words);

} // namespace dk::db
