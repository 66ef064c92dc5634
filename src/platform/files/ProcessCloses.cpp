// The process's close and fclose, in front of the C library's: every
// library of the process closes its files through them (the C library
// finds its own only for its inner closes, which touch none of the
// engine's files). A descriptor of a file the database engine holds,
// closed by anyone but the engine, would drop the engine's locks on the
// file for the whole process: it is kept open instead until the engine
// lets go of the file (EngineFiles.h).
#include "EngineFiles.h"
#include "ProcessCloses.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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

extern "C" int close(int fd)
{
    return dk::files::closeKeepingEngineLocks(fd);
}

// A stream on such a file lets go of it as close does: its data goes out
// first, then it closes a stand-in for its descriptor, which is kept.
extern "C" int fclose(FILE *stream)
{
    const int fd = stream ? ::fileno(stream) : -1;
    if (fd >= 0 && dk::files::closeDropsEngineLocks(fd)) {
        const int flushed = ::fflush(stream);
        const int standIn = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (standIn >= 0 && dk::files::keepForEngine(fd)) {
            stream->_fileno = standIn;
            const int closed = ::_IO_fclose(stream);
            return flushed == 0 ? closed : EOF;
        }
        if (standIn >= 0)
            dk::files::systemClose(standIn);
    }
    return ::_IO_fclose(stream);
}
