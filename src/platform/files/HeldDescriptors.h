#pragma once

#include <cstdint>

namespace dk::files::held {

// What the process's close and fclose (ProcessCloses.cpp) need to know and
// note about the database engine's files, kept so that a close can read and
// change it with system calls alone: no memory taken, no lock that a signal
// handler, another thread or another library's wrapper around a call of the
// system (libfaketime's fstat, which itself closes a stream) could be
// holding. The tables are fixed, or grow by pages the system maps; nothing
// here calls a function that a library may stand in front of.
//
// EngineFiles.cpp builds the files layer's engine-file functions on these.

// A file, as the system knows it: its device and inode.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileId &) const = default;
};

// The regular file fd is open on, asked of the system itself. False for a
// descriptor that is not open or not a regular file. errno as it was.
bool regularFileOf(int fd, FileId *file);

// This process's id, asked of the system itself.
int processId();

// --- The engine's descriptors --------------------------------------------
// Changed only by one thread at a time (the engine files' own lock, in
// EngineFiles.cpp); read by anyone at any time, a close included.

// Counts fd as the engine's, on file. False when the table is full (the
// engine then holds more files than any station opens).
bool addEngineDescriptor(int fd, const FileId &file);
// fd is no longer the engine's; its file in *file. False when it was not.
bool removeEngineDescriptor(int fd, FileId *file);
// Whether fd is one of the engine's, and whether the engine holds file
// through any descriptor (one it is counting or dropping meanwhile may be
// missed: see ClosesUnderway.h). engineDescriptorOf gives one such
// descriptor, -1 when none.
bool isEngineDescriptor(int fd);
bool engineHoldsFile(const FileId &file);
int engineDescriptorOf(const FileId &file);
// How many descriptors the engine holds; the process that holds them.
int engineDescriptorCount();
int engineProcess();

// --- Descriptors kept for the engine -----------------------------------
// Another's descriptor of a file the engine holds, which the other closed:
// kept open until the engine lets go of the file. A kept descriptor is no
// loss to the process: the process's soft limit of open files rises with
// the descriptors kept (as far as its hard limit lets it), so that it can
// open as many files besides as it could before.

// Takes fd, open on file, into keeping. True when fd is kept (it may have
// been kept already: closed twice); false when it cannot be noted (its
// number beyond every table, or no page for the table to be had); it is
// not closed either way.
bool keep(int fd, const FileId &file);
// Closes every descriptor kept of file (the engine let go of it).
void closeKept(const FileId &file);
// fd, closed by the engine itself, is no longer kept, if it was.
void forgetKept(int fd);
// How many descriptors are kept meanwhile.
int keptCount();
// The process's soft limit of open files as it was given it (by the
// session, the user), while the limit now is one raised here for what is
// kept; 0 when the limit is as given. A program the process starts gets
// the limit it was given, not the room made for what it keeps.
std::uint64_t givenOpenFilesLimit();

// --- Closes noted for a watch ---------------------------------------------
// A close held back is noted, while noting is on, in a ring of the last few:
// the descriptor, the name of its file and where the close was called from.
// The notes are taken later, outside any close.
struct NotedClose {
    int fd = -1;              // -1: one of those the ring had no room for
    const void *caller = nullptr;
    char file[512] = {};      // its name when the close was held back
};
void noteClosesKept(bool on);
void noteCloseKept(int fd, const void *caller);
// The oldest note not taken yet into *note: false when there is none (a
// note being written meanwhile waits for the next take).
bool takeNotedClose(NotedClose *note);

} // namespace dk::files::held
