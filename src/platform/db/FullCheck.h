#pragma once

#include <QString>
#include <QStringList>

namespace dk::db {

// The engine's full check of a file that no one else has open (a work
// copy), without its rows' CHECK rules (for rows that met them on the way
// in): the file's structure as a whole (the quick check: every page in use
// once and of its right kind) and each table against its indexes, the
// tables shared out among threads of their own, the largest first. What it
// finds is what integrityProblems(false, false) finds, in a fraction of the
// time where the machine has more than one core. Empty when sound; throws
// DbError when the check cannot run.
QStringList fullCheckOfFile(const QString &path);

// How many threads of its own the engine may use for one statement (the
// sort that makes an index), by the machine's cores.
int engineWorkerThreads();

} // namespace dk::db
