#include "PlantedFiles.h"

#include "platform/files/FileBytes.h"

#include <QFile>
#include <QList>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dk::test {

VictimFile::VictimFile(const QString &path) : m_path(path), m_bytes("the victim's own line\n")
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(m_bytes);
    f.close();
    ::chmod(QFile::encodeName(path).constData(), 0600);
}

QByteArray bytesOf(const QString &path)
{
    // The file may be one the engine holds open in this process (a station
    // of the test's own): read through what holds it, never dropping its locks.
    files::FileBytes f;
    if (!f.open(path))
        return QByteArray("<unreadable>");
    QByteArray all;
    for (QByteArray block; !(block = f.read(1 << 20)).isEmpty();)
        all += block;
    return f.error() == 0 ? all : QByteArray("<unreadable>");
}

QByteArray VictimFile::bytes() const
{
    return bytesOf(m_path);
}

unsigned VictimFile::mode() const
{
    struct stat st {};
    return ::stat(QFile::encodeName(m_path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

bool VictimFile::untouched() const
{
    return bytes() == m_bytes && mode() == 0600u;
}

bool plantLink(const QString &link, const QString &target)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool plantFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0;
}

FifoWatch::FifoWatch(const QStringList &fifos, int deadlineMs)
{
    // A program let go writes into a FIFO no one reads: an error, never the
    // end of the test run.
    std::signal(SIGPIPE, SIG_IGN);
    QList<QByteArray> names;
    for (const QString &f : fifos)
        names << QFile::encodeName(f);
    m_watch = std::thread([this, names, deadlineMs] {
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + milliseconds(deadlineMs);
        while (!m_stop && steady_clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(20));
        if (m_stop)
            return;
        m_sprung = true;
        while (!m_stop) {
            // Both ends at once: a reader or a writer waiting in its open goes on.
            QList<int> open;
            for (const QByteArray &n : names)
                if (const int fd = ::open(n.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                    open << fd;
            char drain[4096];
            for (int i = 0; i < 10 && !m_stop; ++i) {
                for (const int fd : open)
                    while (::read(fd, drain, sizeof drain) > 0) {
                    }
                std::this_thread::sleep_for(milliseconds(20));
            }
            for (const int fd : open)
                ::close(fd);
        }
    });
}

FifoWatch::~FifoWatch()
{
    m_stop = true;
    if (m_watch.joinable())
        m_watch.join();
}

int modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace dk::test
