#include "EngineFiles.h"

#include "PlainFile.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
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
    EngineFileOpenHandler handler;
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

} // namespace

void engineOpened(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    Registry &r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    std::erase_if(r.held, [fd](const Held &h) { return h.fd == fd; });
    r.held.push_back({fd, st.st_dev, st.st_ino});
    r.count = int(r.held.size());
}

int engineCloses(int fd)
{
    Registry &r = registry();
    {
        const std::lock_guard<std::mutex> lock(r.mutex);
        std::erase_if(r.held, [fd](const Held &h) { return h.fd == fd; });
        r.count = int(r.held.size());
    }
    // Not reused before it is closed: no other thread can be handed the
    // number meanwhile.
    t_engineClosing = fd;
    const int result = ::close(fd);
    const int error = errno;
    t_engineClosing = -1;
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

bool closeDropsEngineLocks(int fd)
{
    Registry &r = registry();
    if (r.count == 0 || fd < 0 || fd == t_engineClosing)
        return false;
    const int saved = errno;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    errno = saved;
    if (!regular)
        return false;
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
