// A library the tests load into a child program before all others
// (LD_PRELOAD) to play one that starts programs of its own, as GLib does:
// it forks, and its child execs another program. The fork is made the
// moment the program has set its own handler of SIGTERM (its sigaction),
// so that the child inherits that handler and every descriptor the program
// had then, and the program goes on only once the child has ended. What
// the child meets before its exec, by DRAVICK_LIBRARY_CHILD:
//   signalled  SIGTERM (a logout reaching the whole process group, a
//              "kill" of the library's own child);
//   stray      nothing, but it writes a byte into the last pipe the program
//              made before the handler (a write through a descriptor number
//              the child took for one of its own).
// Then it execs /bin/true. How the child ended goes to the standard error:
// "library's child: ended by signal N" or "library's child: exited N".
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int g_lastPipeWriteEnd = -1;
bool g_forked = false;

template <typename Function>
Function systemOwn(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

void forkAChild()
{
    const char *const what = std::getenv("DRAVICK_LIBRARY_CHILD");
    if (!what)
        return;
    const bool signalled = std::strcmp(what, "signalled") == 0;
    const pid_t child = ::fork();
    if (child < 0) {
        std::fprintf(stderr, "library's child: not forked (%s)\n", std::strerror(errno));
        return;
    }
    if (child == 0) {
        if (signalled)
            ::kill(pid_t(::syscall(SYS_getpid)), SIGTERM);
        else if (g_lastPipeWriteEnd >= 0 && ::write(g_lastPipeWriteEnd, "x", 1) != 1)
            ::_exit(126);
        ::execl("/bin/true", "true", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        std::fprintf(stderr, "library's child: ended by signal %d\n", WTERMSIG(status));
    else
        std::fprintf(stderr, "library's child: exited %d\n", WEXITSTATUS(status));
    std::fflush(stderr);
}

} // namespace

extern "C" {

int pipe2(int fds[2], int flags)
{
    static const auto own = systemOwn<int (*)(int *, int)>("pipe2");
    const int result = own(fds, flags);
    if (result == 0)
        g_lastPipeWriteEnd = fds[1];
    return result;
}

int sigaction(int signal, const struct sigaction *action, struct sigaction *was)
{
    static const auto own = systemOwn<int (*)(int, const struct sigaction *, struct sigaction *)>("sigaction");
    const int result = own(signal, action, was);
    if (result == 0 && signal == SIGTERM && action && !(action->sa_flags & SA_SIGINFO) && action->sa_handler != SIG_DFL &&
        action->sa_handler != SIG_IGN && !g_forked) {
        g_forked = true;
        forkAChild();
    }
    return result;
}

} // extern "C"
