/*
 * Builds the user's message for memory run out, adding the process's address-space limit when one
 * is set, and recognises that error by its number.
 */
#include "MemoryRunOut.h"

#include <sys/resource.h>

namespace dk {

namespace {
// The process's limit of memory (its address space), in kilobytes, or -1.
qint64 memoryLimitKilobytes()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    // A failed query or no limit gives -1; otherwise bytes are truncated to kilobytes: 2147483648
    // bytes gives 2097152.
    return qint64(limit.rlim_cur / 1024);
}

QString words(const QString &doing)
{
    const qint64 limit = memoryLimitKilobytes();
    return QStringLiteral("Dravick ran out of memory while %1: the system gave it no more memory%2. It stopped there, and "
                          "what it had begun is undone. Close other programs, or have the memory a program may use "
                          "raised (\"ulimit -v\" of the user's session or of whatever starts Dravick), then try again.")
        .arg(doing, limit >= 0 ? QStringLiteral(" (this process may use at most %1 KB)").arg(limit) : QString());
}
} // namespace

MemoryRunOut::MemoryRunOut(const QString &doing) : Error(kNumber, words(doing)) {}

bool isMemoryRunOut(const Error &e)
{
    // Matches on the number alone, so any Error built with number 7 counts.
    return e.number() == MemoryRunOut::kNumber;
}

} // namespace dk
