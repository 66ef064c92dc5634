/*
 * Reads a file's bytes at an offset without opening a descriptor of its own on a file the engine
 * holds. open picks the route by stat and records it in m_through. read passes each request to
 * readAt, which uses pread at m_offset, so no descriptor's offset moves, and which switches to its
 * own descriptor if the engine lets go of the file meanwhile. firstBytes calls read until it has
 * size bytes or gets an empty block. FileMap maps the whole file through useToRead and keeps only
 * the mapping.
 */
#include "FileBytes.h"

#include "EngineFiles.h"
#include "PlainFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace dk::files {

FileBytes::~FileBytes()
{
    if (m_through == Through::Own && m_fd >= 0)
        ::close(m_fd);
}

void FileBytes::fail(int error)
{
    m_error = error;
    m_why = QStringLiteral("'%1': %2").arg(m_path, QString::fromLocal8Bit(std::strerror(error)));
}

bool FileBytes::open(const QString &path)
{
    // Opening again resets every field, first closing a descriptor of its own; the engine route
    // holds none.
    if (m_through == Through::Own && m_fd >= 0)
        ::close(m_fd);
    m_through = Through::Nothing;
    m_fd = -1;
    m_path = path;
    m_error = 0;
    m_why.clear();
    m_offset = 0;
    // The engine may take or let go of the file between the look and the
    // open: looked at again then.
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat st {};
        if (!statReached(path, &st)) {
            fail(errno);
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            // As openToRead words it.
            m_error = EINVAL;
            m_why = QStringLiteral("'%1' is %2, not a file of the program's").arg(path, kindWords(kindReached(path)));
            return false;
        }
        m_status = st;
        // No descriptor is opened; reads find the engine's descriptor by m_status's device and
        // inode.
        if (engineHolds(st)) {
            m_through = Through::Engine;
            return true;
        }
        const FileOpen opened = openToRead(path);
        if (opened.ok()) {
            m_through = Through::Own;
            m_fd = opened.fd;
            ::fstat(m_fd, &m_status);
            return true;
        }
        // EBUSY means the engine took the file after the look, so the loop looks again; any other
        // failure is final.
        if (opened.error != EBUSY) {
            m_error = opened.error;
            m_why = opened.why;
            return false;
        }
    }
    // Eight rounds ending in EBUSY give up as busy.
    fail(EBUSY);
    return false;
}

qint64 FileBytes::readAt(char *data, qint64 size)
{
    if (m_through == Through::Engine) {
        qint64 n = -1;
        int error = 0;
        const bool used = useEngineDescriptor(m_status, [&](int fd) {
            do
                n = ::pread(fd, data, size_t(size), off_t(m_offset));
            while (n < 0 && errno == EINTR);
            // errno is taken inside use, so the value returned is the pread's own.
            error = errno;
        });
        if (used) {
            errno = error;
            return n;
        }
        // The engine let go of the file meanwhile: read on through a
        // descriptor of its own, when it is still the same file.
        const FileOpen opened = openToRead(m_path);
        struct stat st {};
        // Device and inode must match m_status, so a file replaced at the path is not read in its
        // place (ESTALE).
        if (!opened.ok() || ::fstat(opened.fd, &st) != 0 || st.st_dev != m_status.st_dev || st.st_ino != m_status.st_ino) {
            if (opened.ok())
                ::close(opened.fd);
            errno = opened.ok() ? ESTALE : opened.error;
            return -1;
        }
        m_through = Through::Own;
        m_fd = opened.fd;
    }
    for (;;) {
        const ssize_t n = ::pread(m_fd, data, size_t(size), off_t(m_offset));
        if (n >= 0 || errno != EINTR)
            return qint64(n);
    }
}

QByteArray FileBytes::read(qint64 max)
{
    if (m_through == Through::Nothing || max <= 0)
        return {};
    QByteArray block(int(max), Qt::Uninitialized);
    const qint64 n = readAt(block.data(), max);
    if (n < 0) {
        fail(errno);
        return {};
    }
    // A read that succeeds, even an empty one at the end, clears an earlier error.
    m_error = 0;
    m_offset += n;
    block.truncate(int(n));
    return block;
}

QByteArray firstBytes(const QString &path, qint64 size)
{
    FileBytes file;
    if (!file.open(path))
        return {};
    QByteArray out;
    while (out.size() < size) {
        const QByteArray block = file.read(size - out.size());
        // An empty block means the end of the file or a failure, so a short file gives fewer than
        // size bytes.
        if (block.isEmpty())
            break;
        out += block;
    }
    return out;
}

} // namespace dk::files

namespace dk::files {

FileMap::~FileMap()
{
    unmap();
}

void FileMap::unmap()
{
    if (m_data)
        ::munmap(const_cast<uchar *>(m_data), size_t(m_size));
    m_data = nullptr;
    m_size = 0;
}

bool FileMap::map(const QString &path)
{
    unmap();
    // Through the engine's own descriptor while the engine holds the file;
    // one of its own is closed as soon as the map is made.
    useToRead(path, [this](int fd) {
        struct stat st {};
        // An empty file is not mapped, and map then returns false.
        if (::fstat(fd, &st) != 0 || st.st_size <= 0)
            return;
        void *p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED)
            return;
        m_data = static_cast<const uchar *>(p);
        m_size = qint64(st.st_size);
    });
    return m_data != nullptr;
}

} // namespace dk::files
