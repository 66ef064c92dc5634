#pragma once

#include <QString>

namespace dk::files {

// Writing what a later step relies on through to the disk. The system keeps
// writes in its cache and may put them on the disk in any order, or lose
// them when the power goes: a step that counts on an earlier write (a
// journal's note before the write it announces, a write before the commit
// that counts on it) has that write synced first.

// Whether syncs are made. Always in the program; a benchmark turns them off
// to weigh what they cost beside the same work without them.
bool syncsToDisk();
void setSyncsToDisk(bool on);

// Writes the file's bytes (and the size they need) to the disk: 0 when
// done, else the system's error number.
int syncData(int fd);
// The same with the file's times, which syncData may leave in the cache:
// for a write whose times say something (a take-back's mark).
int syncWhole(int fd);
// Writes a folder to the disk by its name, whatever the switch above says:
// 0 when done, else the system's error number as the system gives it.
int syncFolder(const QString &folder);
// Writes the folder that holds path to the disk, so that a name made,
// removed or renamed in it stays so: 0 when done, else the system's error
// number. A file system that keeps no folder of its own to write (some
// shares) says so; its names are then as written as they will be.
int syncFolderOf(const QString &path);
// The same for the folder itself: what its names say (a file removed, made
// or renamed in it) on the disk before anything is decided on them.
int syncNamesIn(const QString &folder);

} // namespace dk::files
