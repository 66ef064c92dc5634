#include "EngineMemoryBudget.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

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


// The engine's limits are the process's: budgets made on several threads,
// or one inside another, share them. The limits from before the first come
// back when the last ends; meanwhile the latest budget's stand.
std::mutex g_mutex;
int g_budgets = 0;
sqlite3_int64 g_hardBefore = 0;
sqlite3_int64 g_softBefore = 0;
} // namespace

qint64 EngineMemoryBudget::addressSpaceLimit()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    return qint64(limit.rlim_cur);
}

qint64 EngineMemoryBudget::roomLeft()
{
    const qint64 limit = addressSpaceLimit();
    const qint64 size = limit < 0 ? -1 : addressSpace();
    if (size < 0)
        return -1;
    return std::max<qint64>(0, limit - size);
}

EngineMemoryBudget::EngineMemoryBudget(qint64 reserve)
{
    const qint64 room = roomLeft();
    if (room < 0)
        return;
    // What the engine holds now stays its own; it may grow by the room left
    // less the reserve, and keeps its caches within three quarters of that.
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (g_budgets++ == 0) {
        // A negative limit asks without setting.
        g_hardBefore = sqlite3_hard_heap_limit64(-1);
        g_softBefore = sqlite3_soft_heap_limit64(-1);
    }
    const qint64 used = qint64(sqlite3_memory_used());
    const qint64 growth = std::max<qint64>(0, room - reserve);
    sqlite3_hard_heap_limit64(std::max<qint64>(1, used + growth));
    sqlite3_soft_heap_limit64(std::max<qint64>(1, used + growth * 3 / 4));
    m_set = true;
}

EngineMemoryBudget::~EngineMemoryBudget()
{
    if (!m_set)
        return;
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (--g_budgets > 0)
        return;
    // The hard limit first: the soft one is never set above it.
    sqlite3_hard_heap_limit64(g_hardBefore);
    sqlite3_soft_heap_limit64(g_softBefore);
}

} // namespace dk::db
