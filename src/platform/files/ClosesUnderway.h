#pragma once

#include "HeldDescriptors.h"

namespace dk::files::held {

// Closes of regular files underway in the process, as the engine side needs
// to know them: a close, from the moment it looks at the engine's
// descriptors to the moment it has closed or kept its descriptor, announces
// the file it closes (its device and inode). After the engine's descriptors
// of a file change, the engine side waits (closesOfFileEnded) for every
// close of that file that may have looked at them before, so that no close
// decided on what the engine held before can drop a lock the engine takes
// after, or keep a descriptor the engine has already let go of.
//
// Only such a close is waited for: a close of another file, or of anything
// but a regular file (a pipe, a socket), can touch none of the engine's
// locks and holds up nothing; neither does what a caller does before its
// close (a stream written out). The engine side waits by blocking, never by
// spinning; a close never waits. As the rest of the tables, a close's part
// uses system calls alone.
//
// The ordering: a close announces its file, then reads the engine's
// descriptors; the engine side changes its descriptors, then reads the
// announcements (each step behind a sequentially consistent fence). So
// either the close sees the change, or the engine side sees the close.
class CloseOfFile {
public:
    explicit CloseOfFile(const FileId &file);
    ~CloseOfFile();
    CloseOfFile(const CloseOfFile &) = delete;
    CloseOfFile &operator=(const CloseOfFile &) = delete;

private:
    int m_slot; // -1: announced for any file (every slot was taken)
};

// Returns once every close of file announced when it was called has ended
// (the closes announced after it see the change made before it). Closes
// that found no slot of their own to announce their file in count as
// closes of every file. errno as it was.
void closesOfFileEnded(const FileId &file);

} // namespace dk::files::held
