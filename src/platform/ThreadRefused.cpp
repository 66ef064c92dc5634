/*
 * Forms the message for a thread the system refused. It carries the system's text for the error
 * number, followed by the per-user process and thread limit and the address-space limit, each only
 * where one is set.
 */
#include "ThreadRefused.h"

#include <QStringList>

#include <cstring>
#include <sys/resource.h>

namespace dk {

namespace {
// A limit of the process's (RLIMIT_NPROC, RLIMIT_AS), or -1 when it has none.
qint64 limitOf(int resource)
{
    struct rlimit limit {};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    // Returned in the resource's own unit: a count for RLIMIT_NPROC, bytes for RLIMIT_AS.
    return qint64(limit.rlim_cur);
}

QString words(const QString &doing, int error)
{
    QStringList limits;
    if (const qint64 threads = limitOf(RLIMIT_NPROC); threads >= 0)
        limits << QStringLiteral("its user may run at most %1 processes and threads").arg(threads);
    if (const qint64 memory = limitOf(RLIMIT_AS); memory >= 0)
        limits << QStringLiteral("this process may use at most %1 KB").arg(memory / 1024);
    return QStringLiteral("Dravick could not start a thread while %1: the system refused it one (%2), as it does when the threads "
                          "its user may run are all taken or no memory is left for another%3. It stopped there, and what it had "
                          "begun is undone. Close other programs, or have the limits raised (\"ulimit -u\" and \"ulimit -v\" of "
                          "the user's session or of whatever starts Dravick), then try again.")
        .arg(doing, QString::fromLocal8Bit(std::strerror(error)),
             limits.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(limits.join(QStringLiteral("; "))));
}
} // namespace

ThreadRefused::ThreadRefused(const QString &doing, int error) : Error(kNumber, words(doing, error)) {}

} // namespace dk
