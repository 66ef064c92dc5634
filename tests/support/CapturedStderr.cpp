/*
 * Sends the process's standard error into an unlinked temporary file for the object's life, reads
 * it back on demand, and puts the original stream back on destruction.
 */
#include "CapturedStderr.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace dk::test {

CapturedStderr::CapturedStderr()
{
    char name[] = "/tmp/dk-stderr-XXXXXX";
    m_file = ::mkstemp(name);
    if (m_file < 0)
        return;
    ::unlink(name);
    // Output already buffered in stderr is flushed first, so it reaches the real stream rather
    // than the capture file.
    std::fflush(stderr);
    m_saved = ::dup(STDERR_FILENO);
    ::dup2(m_file, STDERR_FILENO);
}

CapturedStderr::~CapturedStderr()
{
    std::fflush(stderr);
    if (m_saved >= 0) {
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    if (m_file >= 0)
        ::close(m_file);
}

QString CapturedStderr::text() const
{
    std::fflush(stderr);
    QByteArray out;
    if (m_file < 0)
        return {};
    char buf[4096];
    // pread from offset 0 reads the whole capture without moving the file offset that writes to
    // stderr advance.
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(m_file, buf, sizeof buf, at);
        if (n <= 0)
            break;
        out.append(buf, int(n));
        at += n;
    }
    return QString::fromLocal8Bit(out);
}

} // namespace dk::test
