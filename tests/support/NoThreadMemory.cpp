// A library the tests load into a child program before all others
// (LD_PRELOAD) to play a process whose threads other than its first meet
// memory run out: while DRAVICK_NO_THREAD_MEMORY is set, every allocation
// (malloc and its kin, and so operator new) made on any thread but the
// process's first fails, as the system fails it when no memory is left. The
// first thread's allocations, and every release, go to the C library's
// allocator as they are.
#include <cerrno>
#include <cstdlib>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
}

namespace {

// Whether an allocation made now is refused (errno set then).
bool refused()
{
    static const bool on = std::getenv("DRAVICK_NO_THREAD_MEMORY") != nullptr;
    if (!on || ::syscall(SYS_gettid) == ::getpid())
        return false;
    errno = ENOMEM;
    return true;
}

} // namespace

extern "C" {

void *malloc(size_t size)
{
    return refused() ? nullptr : __libc_malloc(size);
}

void *calloc(size_t count, size_t size)
{
    return refused() ? nullptr : __libc_calloc(count, size);
}

void *realloc(void *block, size_t size)
{
    // A release (size 0) is no allocation.
    return size != 0 && refused() ? nullptr : __libc_realloc(block, size);
}

void *memalign(size_t alignment, size_t size)
{
    return refused() ? nullptr : __libc_memalign(alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size)
{
    return refused() ? nullptr : __libc_memalign(alignment, size);
}

int posix_memalign(void **block, size_t alignment, size_t size)
{
    if (refused())
        return ENOMEM;
    *block = __libc_memalign(alignment, size);
    return *block ? 0 : ENOMEM;
}

} // extern "C"
