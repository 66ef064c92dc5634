#pragma once

#include <QString>

#include <functional>

#include <sys/stat.h>
#include <sys/types.h>

namespace dk::files {

// The files the database engine holds open in this process, known by the
// descriptors it opened them by (its system calls to open and close a file
// report here: db::setUpEngine). The engine's locks on a file are the
// process's record locks, which the system drops for the whole process the
// moment any descriptor of that file is closed, the engine's own or any
// other: so the program opens no descriptor of its own on a file the
// engine holds (a database file, its log, the log's index, its journal,
// whichever connection opened it). What it needs of such a file it learns
// by stat, through the engine, or through the engine's own descriptor
// (useToRead, useEngineDescriptor, FileBytes). Every open of the files
// layer refuses such a file (EBUSY, heldByEngineWords).

// The engine opened fd; only a regular file is counted.
void engineOpened(int fd);
// The engine closes fd: it is no longer counted, then closed. As close(2).
int engineCloses(int fd);

// Whether the engine holds open the file st describes (its device and
// inode), or the file the path leads to (its links followed, as the
// engine follows them).
bool engineHolds(const struct stat &st);
bool engineHolds(const QString &path);

// Words for a refusal to open such a file: "'/shop/hvdata.mdb' is open in
// the database engine of this program, ...".
QString heldByEngineWords(const QString &path);

// Every close of the process goes through here (ProcessCloses.cpp stands in
// front of the C library's close and fclose), whoever asks for it: the
// program, the toolkit (a dialog of Qt's that reads the files it lists to
// tell their kinds) or any library. A descriptor whose close would drop the
// engine's locks (not one of the engine's, of a file the engine holds) is
// not closed: it is kept, unused and out of the programs this one starts,
// until the engine lets go of the file, and closed then, as the engine
// itself keeps its own descriptors of a file another of its connections
// holds locks on. To the caller the descriptor is closed (0). As close(2)
// otherwise. caller: where the close was called from, for the notes below.
//
// What is kept costs the process no room: its soft limit of open files
// rises with each descriptor kept, as far as its hard limit lets it. A
// close here uses system calls alone (no memory taken, no lock that a
// signal handler or another library's wrapper of a system call may hold),
// so a signal handler may close, and a library that stands in front of the
// system's fstat and closes a stream inside it meets nothing of its own.
// The engine's opens and closes of a file wait only for closes of that file
// underway (ClosesUnderway.h), and by blocking.
int closeKeepingEngineLocks(int fd, const void *caller = nullptr);
// Whether closing fd could drop the engine's locks, so that it must be
// closed as above: it is a regular file's, in the process the engine runs
// in. A caller that lets go of a descriptor by its own means (fclose, which
// writes out and frees its stream first) lets go of any other as it likes.
bool closeMayDropEngineLocks(int fd);
// How many descriptors are kept for the engine meanwhile.
int keptForEngine();

// A close held back for the engine: the descriptor, the name its file had
// then, and where the close was called from. A close of which no note could
// be kept (more were held back at once than are noted before they are told)
// comes with descriptor -1 and no name.
struct KeptClose {
    int fd = -1;
    QString file;
    const void *caller = nullptr;
};
// What is done, beyond keeping it open, when a descriptor of a file the
// engine holds is closed by anyone but the engine: nothing, unless a
// handler is set (the tests report a close the program's own code makes).
// A close only notes itself; the handler is told later, outside any close,
// by tellClosesKeptForEngine (the tests' watch tells it whenever the main
// thread's event loop is about to wait), and when it is replaced: the
// closes noted until then are told to the handler that goes. Returns the
// handler that was set.
using KeptCloseHandler = std::function<void(const KeptClose &close)>;
KeptCloseHandler onCloseKeptForEngine(KeptCloseHandler handler);
// Tells the handler each close held back since the last telling, in order.
void tellClosesKeptForEngine();

// Lets use work on the file st describes through the descriptor the engine
// holds it by, which the engine cannot close meanwhile: use neither closes
// it nor moves its offset (pread, fcntl's F_GETLK, fsync). False, and use
// not called, when the engine holds no descriptor of the file.
bool useEngineDescriptor(const struct stat &st, const std::function<void(int fd)> &use);

// What is done, beyond the refusal, when the program asks the files layer
// to open a file the engine holds: nothing, unless a handler is set (the
// tests fail loudly). Returns the handler that was set.
using EngineFileOpenHandler = std::function<void(const QString &path)>;
EngineFileOpenHandler onOpenOfEngineFile(EngineFileOpenHandler handler);
// Called by the files layer on such an open.
void openOfEngineFileAsked(const QString &path);

} // namespace dk::files
