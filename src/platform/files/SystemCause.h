#pragma once

#include <QString>

namespace dk::files {

// Failures whose cause lies in the system the program runs on, not in a
// file: a folder whose file system takes no locks (a network share without
// a lock manager), a process or system that may open no more files, a disk
// with no room left. Each is told as what it is, with the folder where it
// was met and what the user can do: never as damage, and nothing is
// repaired because of it.
enum class SystemCause { None, NoLocks, NoDescriptors, NoRoom };

// The cause behind a system's error number (ENOLCK; EMFILE, ENFILE;
// ENOSPC, EDQUOT); None for any other.
SystemCause systemCauseOf(int error);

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
