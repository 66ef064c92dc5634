// A wait for a DOS file held by another program ends at one deadline,
// however often the file under the name changes meanwhile, and then says
// that the file is locked by another program.
#include "DosTestSupport.h"

#include "dos/files/DosFile.h"
#include "dos/files/DosFiles.h"

#include <QFile>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using namespace dk::dos;
using namespace dk::test;

namespace {

class OneDeadline : public DosTest {};

// Another program that holds a DOS file locked and, every period, puts a
// copy of it under its name (made aside, locked, renamed over it) before it
// lets the one it held go: whoever waited for that one finds, once it has
// the lock, that the name leads to a file that is locked again.
class SwappingHolder {
public:
    SwappingHolder(const QString &path, std::chrono::milliseconds period) : m_path(path)
    {
        m_held = openLocked(m_path);
        m_thread = std::thread([this, period] {
            while (!m_stop) {
                std::this_thread::sleep_for(period);
                const QString aside = m_path + QStringLiteral(".new");
                QFile::remove(aside);
                if (!QFile::copy(m_path, aside))
                    continue;
                const int next = openLocked(aside);
                if (next < 0 || ::rename(QFile::encodeName(aside).constData(), QFile::encodeName(m_path).constData()) != 0)
                    continue;
                ::close(m_held);
                m_held = next;
                ++m_swaps;
            }
        });
    }
    ~SwappingHolder()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_held);
    }
    int swaps() const { return m_swaps; }

private:
    static int openLocked(const QString &path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        if (fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    QString m_path;
    int m_held = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_swaps{0};
    std::thread m_thread;
};

} // namespace

TEST_F(OneDeadline, AFileSwappedAtEveryWaitIsWaitedForOnce)
{
    // The station waits a second; the holder swaps the file five times a
    // second. Waited for anew at each swap, the station would go on until it
    // had opened the file a hundred times.
    constexpr int kWaitMs = 1000;
    setLockWaitMs(kWaitMs);
    const QByteArray detail = field(" 2", 35) + field("070708/27/0708:0009:0001:0001002", 35);
    writeDos("00001234.dat", detail);
    SwappingHolder holder(dosFile("00001234.dat"), std::chrono::milliseconds(200));

    const auto started = std::chrono::steady_clock::now();
    const QString told = writeDOSJobTime(dosContext(), "00001234", everyColumnRow()).message();
    const auto waited = std::chrono::steady_clock::now() - started;
    const int swaps = holder.swaps();

    EXPECT_EQ(told, "Error 70: Permission denied: 00001234.dat is locked by another program");
    EXPECT_EQ(readDos("00001234.dat"), detail);
    // Loosely: the one wait and the steps around it, far from a wait at
    // every swap.
    EXPECT_LT(waited, std::chrono::milliseconds(3 * kWaitMs));
    EXPECT_LT(swaps, 3 * kWaitMs / 200);
}

TEST_F(OneDeadline, AFolderHeldByAnotherProgramIsWaitedForUntilTheDeadline)
{
    // A new DOS file is made on the folder's turn, which another program
    // holds and never gives up: the making waits for it as for a lock.
    setLockWaitMs(200);
    const int folder = ::open(QFile::encodeName(dosDir()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    auto making = std::async(std::launch::async, [] {
        return writeDOSJobTime(dosContext(), "00001234", everyColumnRow()).message();
    });
    const bool ended = making.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    ::close(folder); // lets a making that still waits go on
    const QString told = making.get();
    EXPECT_TRUE(ended) << "the making of a file waited on the folder without end";
    if (ended) {
        EXPECT_EQ(told, QStringLiteral("Error 70: Permission denied: the DOS folder %1 is locked by another program, so 00001234.dat "
                                       "cannot be made")
                            .arg(dosDir()));
        EXPECT_FALSE(hasDos("00001234.dat"));
    }
}
