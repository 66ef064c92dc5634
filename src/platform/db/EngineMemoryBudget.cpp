#include "EngineMemoryBudget.h"

#include <algorithm>
#include <cstdio>

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

namespace dk::db {

namespace {
// The process's address space now, in bytes, or -1.
qint64 addressSpace()
{
    std::FILE *f = std::fopen("/proc/self/statm", "re");
    if (!f)
        return -1;
    long long pages = -1;
    const int read = std::fscanf(f, "%lld", &pages);
    std::fclose(f);
    return read == 1 && pages >= 0 ? qint64(pages) * qint64(::sysconf(_SC_PAGESIZE)) : -1;
}
} // namespace

qint64 EngineMemoryBudget::roomLeft()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    const qint64 size = addressSpace();
    if (size < 0)
        return -1;
    return std::max<qint64>(0, qint64(limit.rlim_cur) - size);
}

EngineMemoryBudget::EngineMemoryBudget(qint64 reserve)
{
    const qint64 room = roomLeft();
    if (room < 0)
        return;
    // What the engine holds now stays its own; it may grow by the room left
    // less the reserve, and keeps its caches within three quarters of that.
    const qint64 used = qint64(sqlite3_memory_used());
    const qint64 growth = std::max<qint64>(0, room - reserve);
    const qint64 hard = std::max<qint64>(1, used + growth);
    m_hardBefore = qint64(sqlite3_hard_heap_limit64(hard));
    m_softBefore = qint64(sqlite3_soft_heap_limit64(std::max<qint64>(1, used + growth * 3 / 4)));
    m_set = true;
}

EngineMemoryBudget::~EngineMemoryBudget()
{
    if (!m_set)
        return;
    // The hard limit first: the soft one is never set above it.
    sqlite3_hard_heap_limit64(m_hardBefore);
    sqlite3_soft_heap_limit64(m_softBefore);
}

} // namespace dk::db
