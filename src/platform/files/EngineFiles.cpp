#include "EngineFiles.h"

#include "PlainFile.h"
#include "ProcessCloses.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <vector>

namespace dk::files {

namespace {

struct Held {
    int fd;
    dev_t device;
    ino_t inode;
};

// Made once and never destroyed: descriptors are closed up to the process's
// very end, after static objects are gone.
struct Registry {
    std::mutex mutex;
    std::vector<Held> held;
    std::atomic<int> count{0};
    // Descriptors of the engine's files that others closed, kept open
    // until the engine lets go of their file.
    std::vector<Held> kept;
    // The process the engine runs in: a child made by fork or vfork (which
    // may share this memory) closes what it likes, its locks being none of
    // the engine's.
    std::atomic<pid_t> owner{0};
    EngineFileOpenHandler handler;
    KeptCloseHandler keptHandler;
};

Registry &registry()
{
    static Registry *const r = new Registry;
    return *r;
}

// The descriptor this thread's engine is closing: its close drops no lock
// the engine still counts on (the engine closes a descriptor of a file only
// when none of its connections holds a lock on it).
thread_local int t_engineClosing = -1;

bool sameFile(const Held &h, const struct stat &st)
{
    return h.device == st.st_dev && h.inode == st.st_ino;
}

bool sameFile(const Held &a, const Held &b)
{
    return a.device == b.device && a.inode == b.inode;
}

bool inEngineProcess(const Registry &r)
{
    const pid_t owner = r.owner;
    return owner != 0 && owner == ::getpid();
}

QString nameOfDescriptor(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char file[4096];
    const ssize_t n = ::readlink(link, file, sizeof file - 1);
    return n > 0 ? QString::fromLocal8Bit(file, int(n)) : QStringLiteral("descriptor %1").arg(fd);
}

} // namespace

void engineOpened(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    Registry &r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    r.owner = ::getpid();
    std::erase_if(r.held, [fd](const Held &h) { return h.fd == fd; });
    r.held.push_back({fd, st.st_dev, st.st_ino});
    r.count = int(r.held.size());
}

int engineCloses(int fd)
{
    Registry &r = registry();
    std::optional<Held> closing;
    {
        const std::lock_guard<std::mutex> lock(r.mutex);
        const auto it = std::find_if(r.held.begin(), r.held.end(), [fd](const Held &h) { return h.fd == fd; });
        if (it != r.held.end()) {
            closing = *it;
            r.held.erase(it);
        }
        r.count = int(r.held.size());
    }
    // Not reused before it is closed: no other thread can be handed the
    // number meanwhile.
    t_engineClosing = fd;
    const int result = systemClose(fd);
    const int error = errno;
    t_engineClosing = -1;
    // The engine has let go of the file when it holds no other descriptor
    // of it: what others closed of it meanwhile is closed now. Under the
    // lock, so that no descriptor the engine opens of the file again
    // meanwhile can take locks these closes would drop.
    if (closing) {
        const std::lock_guard<std::mutex> lock(r.mutex);
        if (std::none_of(r.held.begin(), r.held.end(), [&](const Held &h) { return sameFile(h, *closing); })) {
            for (const Held &k : r.kept)
                if (sameFile(k, *closing))
                    systemClose(k.fd);
            std::erase_if(r.kept, [&](const Held &k) { return sameFile(k, *closing); });
        }
    }
    errno = error;
    return result;
}

bool engineHolds(const struct stat &st)
{
    Registry &r = registry();
    if (r.count == 0 || !S_ISREG(st.st_mode))
        return false;
    const std::lock_guard<std::mutex> lock(r.mutex);
    return std::any_of(r.held.begin(), r.held.end(), [&](const Held &h) { return sameFile(h, st); });
}

bool engineHolds(const QString &path)
{
    if (registry().count == 0)
        return false;
    struct stat st {};
    return statReached(path, &st) && engineHolds(st);
}

QString heldByEngineWords(const QString &path)
{
    return QStringLiteral("'%1' is open in the database engine of this program, which holds its locks on it: Dravick opens no "
                          "file of its own on it (closing one would drop those locks)")
        .arg(path);
}

// The file of a descriptor the engine may hold, when the engine holds any
// file and the descriptor is not one it is closing: a regular file. errno
// as it was.
static std::optional<struct stat> engineCandidate(const Registry &r, int fd)
{
    if (r.count == 0 || fd < 0 || fd == t_engineClosing)
        return std::nullopt;
    const int saved = errno;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    errno = saved;
    return regular ? std::optional<struct stat>(st) : std::nullopt;
}

bool closeDropsEngineLocks(int fd)
{
    Registry &r = registry();
    const std::optional<struct stat> file = engineCandidate(r, fd);
    if (!file)
        return false;
    const struct stat &st = *file;
    const std::lock_guard<std::mutex> lock(r.mutex);
    return std::none_of(r.held.begin(), r.held.end(), [fd](const Held &h) { return h.fd == fd; }) &&
           std::any_of(r.held.begin(), r.held.end(), [&](const Held &h) { return sameFile(h, st); });
}

bool useEngineDescriptor(const struct stat &st, const std::function<void(int fd)> &use)
{
    Registry &r = registry();
    if (r.count == 0)
        return false;
    // Held while the descriptor is used: the engine cannot close it meanwhile.
    const std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = std::find_if(r.held.begin(), r.held.end(), [&](const Held &h) { return sameFile(h, st); });
    if (it == r.held.end())
        return false;
    use(it->fd);
    return true;
}

bool keepForEngine(int fd)
{
    Registry &r = registry();
    const std::optional<struct stat> file = inEngineProcess(r) ? engineCandidate(r, fd) : std::nullopt;
    if (!file)
        return false;
    const struct stat &st = *file;
    const int saved = errno;
    KeptCloseHandler handler;
    {
        const std::lock_guard<std::mutex> lock(r.mutex);
        // Kept already (closed twice): it stays kept.
        if (std::any_of(r.kept.begin(), r.kept.end(), [fd](const Held &k) { return k.fd == fd; }))
            return true;
        if (std::any_of(r.held.begin(), r.held.end(), [fd](const Held &h) { return h.fd == fd; }) ||
            std::none_of(r.held.begin(), r.held.end(), [&](const Held &h) { return sameFile(h, st); }))
            return false;
        r.kept.push_back({fd, st.st_dev, st.st_ino});
        handler = r.keptHandler;
    }
    // Kept from the programs this one starts, as a closed one would be.
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0)
        ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    errno = saved;
    if (handler) {
        handler(fd, nameOfDescriptor(fd));
        errno = saved;
    }
    return true;
}

int closeKeepingEngineLocks(int fd)
{
    if (keepForEngine(fd))
        return 0;
    return systemClose(fd);
}

int keptForEngine()
{
    Registry &r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    return int(r.kept.size());
}

KeptCloseHandler onCloseKeptForEngine(KeptCloseHandler handler)
{
    Registry &r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    std::swap(r.keptHandler, handler);
    return handler;
}

EngineFileOpenHandler onOpenOfEngineFile(EngineFileOpenHandler handler)
{
    Registry &r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    std::swap(r.handler, handler);
    return handler;
}

void openOfEngineFileAsked(const QString &path)
{
    Registry &r = registry();
    EngineFileOpenHandler handler;
    {
        const std::lock_guard<std::mutex> lock(r.mutex);
        handler = r.handler;
    }
    if (handler)
        handler(path);
}

} // namespace dk::files
