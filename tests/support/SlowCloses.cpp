#include "SlowCloses.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace dk::test {

namespace {

std::string failed(const char *step)
{
    return std::string(step) + ": " + std::strerror(errno);
}

void setBlocking(int fd, bool blocking)
{
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

// Writes into fd until the system takes no more without waiting.
void fill(int fd)
{
    setBlocking(fd, false);
    char bytes[4096];
    std::memset(bytes, 'x', sizeof bytes);
    while (::write(fd, bytes, sizeof bytes) > 0) {
    }
    setBlocking(fd, true);
}

// Reads fd to its end.
void readToTheEnd(int fd)
{
    char bytes[65536];
    for (;;) {
        const ssize_t n = ::read(fd, bytes, sizeof bytes);
        if (n == 0 || (n < 0 && errno != EINTR))
            return;
    }
}

// A stream whose buffer holds a line not written out yet, on a pipe already
// full: its fclose waits until the reader reads.
class PipeNotRead : public SlowClose {
public:
    PipeNotRead()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            unmade = failed("pipe2");
            return;
        }
        m_reader = ends[0];
        ::fcntl(ends[1], F_SETPIPE_SZ, 4096);
        fill(ends[1]);
        m_stream = ::fdopen(ends[1], "w");
        if (!m_stream) {
            unmade = failed("fdopen");
            ::close(ends[1]);
            return;
        }
        std::fputs("what the library still holds\n", m_stream);
    }
    ~PipeNotRead() override
    {
        if (m_reader >= 0)
            ::close(m_reader);
    }
    int close() override { return std::fclose(m_stream); }
    void release() override { readToTheEnd(m_reader); }

private:
    int m_reader = -1;
    std::FILE *m_stream = nullptr;
};

// A stream on a file of its own whose buffer is a page of memory the system
// gives back only when the test answers for it: its fclose's write waits
// for the page, as a write to a share that stopped answering waits.
class FileWhoseWriteStalls : public SlowClose {
public:
    explicit FileWhoseWriteStalls(const QString &folder)
        : m_size(size_t(::sysconf(_SC_PAGESIZE)))
    {
        m_pages = int(::syscall(SYS_userfaultfd, O_CLOEXEC));
        if (m_pages < 0) {
            unmade = failed("userfaultfd");
            return;
        }
        uffdio_api api{};
        api.api = UFFD_API;
        if (::ioctl(m_pages, UFFDIO_API, &api) != 0) {
            unmade = failed("UFFDIO_API");
            return;
        }
        m_page = ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m_page == MAP_FAILED) {
            m_page = nullptr;
            unmade = failed("mmap");
            return;
        }
        uffdio_register watched{};
        watched.range = {reinterpret_cast<__u64>(m_page), m_size};
        watched.mode = UFFDIO_REGISTER_MODE_MISSING;
        if (::ioctl(m_pages, UFFDIO_REGISTER, &watched) != 0 || !givePage()) {
            unmade = failed("UFFDIO_REGISTER");
            return;
        }
        m_stream = std::fopen(QFile::encodeName(folder + QStringLiteral("/library.log")).constData(), "we");
        if (!m_stream) {
            unmade = failed("fopen");
            return;
        }
        std::setvbuf(m_stream, static_cast<char *>(m_page), _IOFBF, m_size);
        std::fputs("what the library still holds\n", m_stream);
        // The page taken away: the write of the stream's buffer waits for it.
        ::madvise(m_page, m_size, MADV_DONTNEED);
    }
    ~FileWhoseWriteStalls() override
    {
        if (m_page)
            ::munmap(m_page, m_size);
        if (m_pages >= 0)
            ::close(m_pages);
    }
    int close() override { return std::fclose(m_stream); }
    void release() override { givePage(); }

private:
    bool givePage()
    {
        std::string bytes(m_size, 'x');
        uffdio_copy copy{};
        copy.dst = reinterpret_cast<__u64>(m_page);
        copy.src = reinterpret_cast<__u64>(bytes.data());
        copy.len = m_size;
        return ::ioctl(m_pages, UFFDIO_COPY, &copy) == 0 || errno == EEXIST;
    }

    size_t m_size;
    int m_pages = -1;
    void *m_page = nullptr;
    std::FILE *m_stream = nullptr;
};

// A connection on this machine whose peer has not read: what was sent fills
// both sides, and the close, lingering, waits until the peer has read it.
class SocketLingering : public SlowClose {
public:
    SocketLingering()
    {
        const int small = 4096;
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        if (listener < 0 || ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small) != 0 ||
            ::bind(listener, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 || ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr *>(&at), &length) != 0) {
            unmade = failed("a listening socket on this machine");
            if (listener >= 0)
                ::close(listener);
            return;
        }
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const linger untilSent{1, 600};
        if (m_socket < 0 || ::setsockopt(m_socket, SOL_SOCKET, SO_SNDBUF, &small, sizeof small) != 0 ||
            ::connect(m_socket, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 ||
            (m_peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) < 0 ||
            ::setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &untilSent, sizeof untilSent) != 0)
            unmade = failed("a connection on this machine");
        ::close(listener);
        if (unmade.empty())
            fill(m_socket);
    }
    ~SocketLingering() override
    {
        if (m_peer >= 0)
            ::close(m_peer);
    }
    int close() override { return ::close(m_socket); }
    void release() override { readToTheEnd(m_peer); }

private:
    int m_socket = -1;
    int m_peer = -1;
};

} // namespace

std::unique_ptr<SlowClose> streamOnAPipeNotRead()
{
    return std::make_unique<PipeNotRead>();
}

std::unique_ptr<SlowClose> streamOnAFileWhoseWriteStalls(const QString &folder)
{
    return std::make_unique<FileWhoseWriteStalls>(folder);
}

std::unique_ptr<SlowClose> socketLingeringUntilRead()
{
    return std::make_unique<SocketLingering>();
}

} // namespace dk::test
