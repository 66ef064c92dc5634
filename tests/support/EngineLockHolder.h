#pragma once

#include <QString>

namespace dk::test {

// Who keeps another process's database engine from taking the file as its
// own, as a second process sees it: a child forked to ask the system
// (fcntl's F_GETLK) which process holds a lock that a write lock would
// meet. The process's id; 0 when no process holds one; -1 when the
// question could not be asked.
//
// On the file: the range where each connection keeps its read lock while
// it has the file open in WAL mode, which a station that takes the file for
// the last connection (to fold its log in and remove it) must lock whole.
qint64 engineLockHolder(const QString &file);
// On the log's index beside it (FILE-shm): the byte each connection keeps
// a read lock on while it has the index open, which a connection that
// takes itself for the first must lock (to build the index anew).
qint64 logIndexLockHolder(const QString &file);

} // namespace dk::test
