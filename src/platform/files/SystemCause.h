#pragma once

#include <QString>

namespace dk::files {

// Failures whose cause lies in the system the program runs on, not in a
// file: a folder whose file system takes no locks (a network share without
// a lock manager), a process or system that may open no more files, a disk
// with no room left, a limit of the size of the files this process may
// write. Each is told as what it is, with the folder where it was met and
// what the user can do: never as damage, and nothing is repaired because
// of it.
enum class SystemCause { None, NoLocks, NoDescriptors, NoRoom, FileSizeLimit };

// The cause behind a system's error number (ENOLCK; EMFILE, ENFILE;
// ENOSPC, EDQUOT; EFBIG); None for any other.
SystemCause systemCauseOf(int error);

// A write past the process's file-size limit ends the process with a
// signal (SIGXFSZ) unless it is caught: each program of ours catches it at
// its start and does nothing with it, so that the write fails (EFBIG) and
// is told as that cause. A caught signal goes back to its default in a
// program the process starts.
void keepRunningAtFileSizeLimit();

// Words that name the cause met on the file, its folder and what the user
// can do; "" when the error is no such cause.
QString systemCauseText(int error, const QString &file);

// How many more files this process may open, counted up to `enough`: the
// numbers below its limit of open files that no file it holds takes; -1
// when it has no limit.
int descriptorsLeft(int enough);

// Why a program that holds up to `needed` files open at once cannot run on
// the folder's files with the files it may still open; "" when it can.
QString whyTooFewDescriptors(int needed, const QString &folder);

} // namespace dk::files
