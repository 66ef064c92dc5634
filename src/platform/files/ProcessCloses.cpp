// The process's close and fclose, in front of the C library's: every
// library of the process closes its files through them (the C library
// finds its own only for its inner closes, which touch none of the
// engine's files). A descriptor of a file the database engine holds,
// closed by anyone but the engine, would drop the engine's locks on the
// file for the whole process: it is kept open instead until the engine
// lets go of the file (EngineFiles.h). Neither does more than the system's
// own beside it: system calls, no memory taken, no lock of their own
// (fclose writes out and frees its stream through the C library's own
// fclose, as the system's fclose does).
#include "EngineFiles.h"
#include "ProcessCloses.h"

#include <cstdio>
#include <unistd.h>

// The C library's own, under the names it exports them by besides.
extern "C" int __close(int fd);
extern "C" int _IO_fclose(FILE *stream);

namespace dk::files {

int systemClose(int fd)
{
    return ::__close(fd);
}

} // namespace dk::files

namespace {

// The stream's flag (the C library's own) by which its fclose lets go of
// the stream without closing its descriptor.
constexpr int kStreamKeepsDescriptor = 32;

} // namespace

extern "C" int close(int fd)
{
    return dk::files::closeKeepingEngineLocks(fd, __builtin_return_address(0));
}

// A stream on a regular file is written out and freed by the C library's
// fclose, all but the close of its descriptor, which then goes as close
// does: a write that waits (a share that stalls) holds up nothing of the
// engine's, and no other descriptor is needed to stand in for it, so it
// holds when no descriptor is free. Any other stream (a pipe's, a
// program's started by popen, one of memory) is the C library's alone.
// Told as the C library's fclose tells it: a failed close, else a failed
// write.
extern "C" int fclose(FILE *stream)
{
    const int fd = stream ? stream->_fileno : -1;
    if ((stream && (stream->_flags2 & kStreamKeepsDescriptor)) || !dk::files::closeMayDropEngineLocks(fd))
        return ::_IO_fclose(stream);
    const bool standard = stream == stdin || stream == stdout || stream == stderr;
    stream->_flags2 |= kStreamKeepsDescriptor;
    const int written = ::_IO_fclose(stream);
    const int writeError = errno;
    // A standard stream is not freed: it closes as it would have.
    if (standard)
        stream->_flags2 &= ~kStreamKeepsDescriptor;
    const int closed = dk::files::closeKeepingEngineLocks(fd, __builtin_return_address(0));
    if (closed != 0)
        return closed;
    if (written != 0)
        errno = writeError;
    return written;
}
