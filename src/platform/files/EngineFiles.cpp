#include "EngineFiles.h"

#include "ClosesUnderway.h"
#include "HeldDescriptors.h"
#include "PlainFile.h"
#include "ProcessCloses.h"

#include <cerrno>
#include <cstdint>
#include <mutex>

namespace dk::files {

namespace {

// The engine's side of the tables (HeldDescriptors.h): its opens and
// closes, and uses of its descriptors, one at a time. A close of anyone
// else's never takes it.
constinit std::mutex g_engineSide;

// The handlers, made once and never destroyed: files are closed up to the
// process's very end, after static objects are gone.
struct Handlers {
    std::mutex mutex;
    EngineFileOpenHandler openHandler;
    KeptCloseHandler keptHandler;
};

Handlers &handlers()
{
    static Handlers *const h = new Handlers;
    return *h;
}

held::FileId fileOf(const struct stat &st)
{
    return {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
}

// Whether a close in this process may drop the engine's locks: it is the
// process the engine runs in (a child made by fork or vfork, which may
// share this memory, closes what it likes, its locks being none of the
// engine's), or the engine has opened nothing yet.
bool inEngineProcess()
{
    const int engine = held::engineProcess();
    return engine == 0 || engine == held::processId();
}

// Tells handler the closes noted so far. Under the handlers' lock.
void tellNoted(const KeptCloseHandler &handler)
{
    held::NotedClose noted;
    while (held::takeNotedClose(&noted))
        if (handler)
            handler({noted.fd, noted.fd < 0 ? QString() : QString::fromLocal8Bit(noted.file), noted.caller});
}

} // namespace

void engineOpened(int fd)
{
    held::FileId file;
    if (!held::regularFileOf(fd, &file))
        return;
    const std::lock_guard<std::mutex> lock(g_engineSide);
    held::removeEngineDescriptor(fd, nullptr);
    // A table full (thousands of the engine's descriptors at once) leaves
    // the descriptor uncounted.
    held::addEngineDescriptor(fd, file);
    // No close of the file that looked before can still drop a lock taken
    // on it.
    held::closesOfFileEnded(file);
}

int engineCloses(int fd)
{
    const std::lock_guard<std::mutex> lock(g_engineSide);
    held::FileId file;
    const bool counted = held::removeEngineDescriptor(fd, &file);
    // Its number, kept by another's close of it meanwhile, is not kept: it
    // is closed now.
    held::forgetKept(fd);
    const int result = systemClose(fd);
    const int error = errno;
    // The engine has let go of the file when it holds no other descriptor
    // of it: what others closed of it meanwhile is closed now, once every
    // close that could still keep one has ended, and before the engine can
    // open the file again (its lock is held).
    if (counted && !held::engineHoldsFile(file)) {
        held::closesOfFileEnded(file);
        held::closeKept(file);
    }
    errno = error;
    return result;
}

bool engineHolds(const struct stat &st)
{
    return S_ISREG(st.st_mode) && held::engineHoldsFile(fileOf(st));
}

bool engineHolds(const QString &path)
{
    if (held::engineDescriptorCount() == 0)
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

bool useEngineDescriptor(const struct stat &st, const std::function<void(int fd)> &use)
{
    if (held::engineDescriptorCount() == 0)
        return false;
    // Held while the descriptor is used: the engine cannot close it meanwhile.
    const std::lock_guard<std::mutex> lock(g_engineSide);
    const int fd = held::engineDescriptorOf(fileOf(st));
    if (fd < 0)
        return false;
    use(fd);
    return true;
}

bool closeMayDropEngineLocks(int fd)
{
    held::FileId file;
    return fd >= 0 && inEngineProcess() && held::regularFileOf(fd, &file);
}

int closeKeepingEngineLocks(int fd, const void *caller)
{
    // Only a close of a regular file can drop the engine's locks: anything
    // else (a pipe, a socket) closes at once, holding up nothing.
    held::FileId file;
    if (fd < 0 || !inEngineProcess() || !held::regularFileOf(fd, &file))
        return systemClose(fd);
    const held::CloseOfFile underway(file);
    const bool keep = held::engineDescriptorCount() > 0 && !held::isEngineDescriptor(fd) && held::engineHoldsFile(file);
    if (!keep)
        return systemClose(fd);
    const int saved = errno;
    held::keep(fd, file);
    held::noteCloseKept(fd, caller);
    errno = saved;
    return 0;
}

int keptForEngine()
{
    return held::keptCount();
}

KeptCloseHandler onCloseKeptForEngine(KeptCloseHandler handler)
{
    Handlers &h = handlers();
    const std::lock_guard<std::mutex> lock(h.mutex);
    tellNoted(h.keptHandler);
    std::swap(h.keptHandler, handler);
    held::noteClosesKept(bool(h.keptHandler));
    return handler;
}

void tellClosesKeptForEngine()
{
    Handlers &h = handlers();
    const std::lock_guard<std::mutex> lock(h.mutex);
    tellNoted(h.keptHandler);
}

EngineFileOpenHandler onOpenOfEngineFile(EngineFileOpenHandler handler)
{
    Handlers &h = handlers();
    const std::lock_guard<std::mutex> lock(h.mutex);
    std::swap(h.openHandler, handler);
    return handler;
}

void openOfEngineFileAsked(const QString &path)
{
    Handlers &h = handlers();
    EngineFileOpenHandler handler;
    {
        const std::lock_guard<std::mutex> lock(h.mutex);
        handler = h.openHandler;
    }
    if (handler)
        handler(path);
}

} // namespace dk::files
