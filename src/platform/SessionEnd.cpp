#include "SessionEnd.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace dk {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe the handler writes to and the loop reads, the first signal that
// came (0 none), and the process the handler acts for: all the handler
// touches, besides system calls.
int g_pipe[2] = {-1, -1};
std::atomic<int> g_first{0};
long g_station = 0;
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free atomic");

void writeAll(int fd, const char *text, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        size -= size_t(n);
    }
}

// The signal's default action from now on (sigaction: safe in a handler).
void takeDefaultAction(int signal)
{
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
}

// In a child another library forked (GLib starts programs so) and that
// meets the signal before its exec, the handler is inherited with this
// memory and the pipe: the child ends as the signal ends it, as it would
// without the handler, and tells the station nothing.
void endTheChild(int signal)
{
    takeDefaultAction(signal);
    // Taken as the handler returns, the signal unblocked then.
    ::syscall(SYS_tgkill, ::syscall(SYS_getpid), ::syscall(SYS_gettid), signal);
}

// Only what a signal handler may do: an atomic exchange and system calls.
void onEndSignal(int signal)
{
    const int saved = errno;
    if (::syscall(SYS_getpid) != g_station) {
        endTheChild(signal);
        errno = saved;
        return;
    }
    int none = 0;
    if (g_first.compare_exchange_strong(none, signal)) {
        const char byte = char(signal);
        writeAll(g_pipe[1], &byte, 1);
    } else {
        static const char kUnderWay[] = "dravick: the program is ending: its end steps are under way. SIGQUIT (Ctrl+\\) or "
                                        "SIGKILL ends it at once, leaving what they would remove to a later start.\n";
        writeAll(STDERR_FILENO, kUnderWay, sizeof kUnderWay - 1);
    }
    errno = saved;
}

// Ends the process as the signal ends it: its default action, taken at once.
[[noreturn]] void endAsTheSignalEnds(int signal)
{
    takeDefaultAction(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    // Its default action ends the process; should it not, the shell's
    // status of a process a signal ended.
    ::_exit(128 + signal);
}

} // namespace

void endSessionBySignals(std::function<void()> endSteps)
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_station = ::syscall(SYS_getpid);
    // Lives as long as the process: the end steps may run from any loop.
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, endSteps = std::move(endSteps)] {
        // What came is read, whoever wrote it; only the station's own
        // signal ends the station, and the pipe is watched until it came.
        char bytes[64];
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        const int signal = g_first.load();
        if (signal == 0)
            return;
        notifier->setEnabled(false);
        endSteps();
        endAsTheSignalEnds(signal);
    });
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    // One signal's handler runs whole before another's can: the first to
    // come is the one the station ends by.
    sigemptyset(&action.sa_mask);
    for (const int signal : kEndSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (const int signal : kEndSignals) {
        // One the program was started to ignore (nohup, a shell's job in
        // the background) stays ignored.
        struct sigaction was {};
        if (::sigaction(signal, nullptr, &was) == 0 && was.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace dk
