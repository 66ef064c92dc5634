#include "EngineLockWatch.h"

#include "platform/files/EngineFiles.h"

#include <QByteArray>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

namespace dk::test {

namespace {

std::function<void(const QString &)> *g_report = nullptr;
std::atomic<bool> g_watching{false};
thread_local bool t_reporting = false;

QString fileOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char file[4096];
    const ssize_t n = ::readlink(link, file, sizeof file - 1);
    return n > 0 ? QString::fromLocal8Bit(file, int(n)) : QStringLiteral("descriptor %1").arg(fd);
}

void report(const QString &words)
{
    if (t_reporting || !g_report)
        return;
    t_reporting = true;
    (*g_report)(words);
    t_reporting = false;
}

} // namespace

void watchEngineLocks(std::function<void(const QString &)> reportTo)
{
    g_report = new std::function<void(const QString &)>(std::move(reportTo));
    files::onOpenOfEngineFile([](const QString &path) {
        report(QStringLiteral("The files layer was asked to open %1, which the database engine holds open in this process").arg(path));
    });
    g_watching = true;
}

} // namespace dk::test

// In front of the C library's close: a close that would drop the engine's
// locks is reported before it is made.
extern "C" int close(int fd)
{
    using Close = int (*)(int);
    static const Close system = reinterpret_cast<Close>(::dlsym(RTLD_NEXT, "close"));
    if (dk::test::g_watching && !dk::test::t_reporting && dk::files::closeDropsEngineLocks(fd)) {
        const int saved = errno;
        // Where it was closed, on the standard error, to find the closer by.
        void *stack[40];
        ::backtrace_symbols_fd(stack, ::backtrace(stack, 40), 2);
        dk::test::report(QStringLiteral("A descriptor of %1 was closed while the database engine holds the file open in this "
                                        "process: the engine's locks on it are dropped")
                             .arg(dk::test::fileOf(fd)));
        errno = saved;
    }
    return system(fd);
}
