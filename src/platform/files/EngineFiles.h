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

// Whether closing fd would drop the engine's locks: fd is not one of the
// engine's, and its file is one the engine holds.
bool closeDropsEngineLocks(int fd);

// Every close of the process goes through here (ProcessCloses.cpp stands in
// front of the C library's close and fclose), whoever asks for it: the
// program, the toolkit (a dialog of Qt's that reads the files it lists to
// tell their kinds) or any library. A descriptor whose close would drop the
// engine's locks is not closed: it is kept, unused, until the engine lets
// go of the file, and closed then, as the engine itself keeps its own
// descriptors of a file another of its connections holds locks on. To the
// caller the descriptor is closed (0). As close(2) otherwise.
int closeKeepingEngineLocks(int fd);
// Whether fd is to be kept rather than closed (closeDropsEngineLocks), and
// if so takes it into keeping: the caller lets go of it without closing it
// (fclose, whose stream is given another descriptor to close).
bool keepForEngine(int fd);
// How many descriptors are kept for the engine meanwhile.
int keptForEngine();

// What is done, beyond keeping it open, when a descriptor of a file the
// engine holds is closed by anyone but the engine: nothing, unless a
// handler is set (the tests report a close the program's own code makes).
// The handler gets the descriptor and the file's name. Returns the handler
// that was set.
using KeptCloseHandler = std::function<void(int fd, const QString &file)>;
KeptCloseHandler onCloseKeptForEngine(KeptCloseHandler handler);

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
