// The process's close and fclose, in front of the C library's: every
// library of the process closes its files through them (the C library
// finds its own only for its inner closes, which touch none of the
// engine's files). A descriptor of a file the database engine holds,
// closed by anyone but the engine, would drop the engine's locks on the
// file for the whole process: it is kept open instead until the engine
// lets go of the file (EngineFiles.h). Neither does more than the system's
// own beside it: system calls, no memory taken, no lock of their own
// (fclose frees its stream through the C library's own fclose, as the
// system's fclose does).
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

// A stream whose descriptor is kept lets go of it as close does: the C
// library's fclose writes out its data through the descriptor and frees
// it, all but the close. No other descriptor is needed to stand in for it,
// so it holds when no descriptor is free.
int closeStream(int, bool kept, void *context)
{
    FILE *const stream = static_cast<FILE *>(context);
    if (kept)
        stream->_flags2 |= kStreamKeepsDescriptor;
    return ::_IO_fclose(stream);
}

} // namespace

extern "C" int close(int fd)
{
    return dk::files::closeKeepingEngineLocks(fd, __builtin_return_address(0));
}

extern "C" int fclose(FILE *stream)
{
    const int fd = stream ? stream->_fileno : -1;
    return dk::files::letGoKeepingEngineLocks(fd, __builtin_return_address(0), &closeStream, stream);
}
