#pragma once

#include <QString>

namespace dk::test {

// The process that keeps another process's database engine from taking the
// file as its own, as a second process sees it: a child forked to ask the
// system (fcntl's F_GETLK) who holds a lock on the range of the file where
// each connection keeps its read lock while it has the file open in WAL
// mode, a range that a station taking the file for the last connection
// (to fold its log in and remove it) must lock whole. 0 when no process
// holds one; -1 when the question could not be asked.
qint64 engineLockHolder(const QString &file);

} // namespace dk::test
