#include "DetachedStart.h"

#include "platform/files/HeldDescriptors.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <cstdint>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace dk {

namespace {
// The texts of a list, as the null-ended array of pointers exec takes. The
// list holds the bytes for the array's life.
std::vector<char *> pointersTo(QList<QByteArray> &texts)
{
    std::vector<char *> out;
    out.reserve(size_t(texts.size()) + 1);
    for (QByteArray &t : texts)
        out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// What the started program's parent tells through the pipe: the program's
// process id, then, when exec failed, its errno.
struct Told {
    std::int64_t value;
    bool failed;
};

void tell(int fd, const Told &told)
{
    ssize_t n;
    do
        n = ::write(fd, &told, sizeof told);
    while (n < 0 && errno == EINTR);
}

// In a child before its exec: every signal the program catches back to
// its default (a handler of the program's would act for it, on its pipes),
// and SIGPIPE, as a started program expects it; one ignored stays ignored,
// as it was given (nohup); none blocked.
void signalsAsGiven()
{
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction now {};
        if (sig == SIGKILL || sig == SIGSTOP || ::sigaction(sig, nullptr, &now) != 0)
            continue;
        const bool caught = !(now.sa_flags & SA_SIGINFO) && now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN;
        if (caught || (now.sa_flags & SA_SIGINFO) || sig == SIGPIPE) {
            struct sigaction byDefault {};
            byDefault.sa_handler = SIG_DFL;
            ::sigaction(sig, &byDefault, nullptr);
        }
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

bool hear(int fd, Told *told)
{
    ssize_t n;
    do
        n = ::read(fd, told, sizeof *told);
    while (n < 0 && errno == EINTR);
    return n == ssize_t(sizeof *told);
}
} // namespace

qint64 startDetached(const QString &exe, const QStringList &args, const QProcessEnvironment &env)
{
    // Everything the children need is made before the fork: after it, only
    // system calls.
    const QByteArray path = QFile::encodeName(exe);
    QList<QByteArray> argTexts{path};
    for (const QString &a : args)
        argTexts << a.toLocal8Bit();
    QList<QByteArray> envTexts;
    for (const QString &e : env.toStringList())
        envTexts << e.toLocal8Bit();
    std::vector<char *> argv = pointersTo(argTexts), envp = pointersTo(envTexts);
    struct rlimit files {};
    const std::uint64_t given = files::held::givenOpenFilesLimit();
    const bool putBack = given != 0 && ::getrlimit(RLIMIT_NOFILE, &files) == 0;
    if (putBack)
        files.rlim_cur = rlim_t(given);

    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return -1;
    // No signal is taken between the fork and the exec: the children reset
    // them first.
    sigset_t all, was;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &was);
    const pid_t middle = ::fork();
    if (middle != 0)
        ::pthread_sigmask(SIG_SETMASK, &was, nullptr);
    if (middle < 0) {
        const int error = errno;
        ::close(pipe[0]);
        ::close(pipe[1]);
        errno = error;
        return -1;
    }
    if (middle == 0) {
        ::close(pipe[0]);
        ::setsid();
        const pid_t program = ::fork();
        if (program == 0) {
            signalsAsGiven();
            if (putBack)
                ::setrlimit(RLIMIT_NOFILE, &files);
            ::execve(path.constData(), argv.data(), envp.data());
            tell(pipe[1], {errno, true});
            ::_exit(127);
        }
        tell(pipe[1], {program < 0 ? errno : program, program < 0});
        ::_exit(0);
    }
    ::close(pipe[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    Told pid{-1, true}, failure{0, false};
    const bool heard = hear(pipe[0], &pid);
    // The program's exec closes the pipe; a failed exec tells why first.
    const bool execFailed = heard && !pid.failed && hear(pipe[0], &failure) && failure.failed;
    ::close(pipe[0]);
    if (!heard || pid.failed || execFailed) {
        errno = !heard ? ECHILD : pid.failed ? int(pid.value) : int(failure.value);
        return -1;
    }
    return pid.value;
}

} // namespace dk
