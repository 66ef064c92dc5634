#include "HeldDescriptors.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Every call of the system below is made by its number (syscall), so that
// no function another library stands in front of (fstat, getpid, mmap,
// readlink) is reached from inside a close. The system's struct stat is the
// C library's on the 64-bit systems the program is built for.
#if !defined(__x86_64__) && !defined(__aarch64__)
#error "HeldDescriptors.cpp reads struct stat as the system fills it on x86_64 and aarch64 only"
#endif

namespace dk::files::held {

namespace {

long callSystem(long number, long a = 0, long b = 0, long c = 0, long d = 0, long e = 0, long f = 0)
{
    return ::syscall(number, a, b, c, d, e, f);
}

// --- The engine's descriptors ----------------------------------------------

// One descriptor of the engine's, written under a sequence (odd while it
// is written): a reader that meets a slot being written takes it as empty,
// which is what it was before or is about to be (a descriptor being counted
// or dropped; closesOfFileEnded covers the reader).
struct EngineSlot {
    std::atomic<unsigned> sequence{0};
    std::atomic<int> fd{-1};
    std::atomic<std::uint64_t> device{0};
    std::atomic<std::uint64_t> inode{0};
};

// A station holds some 64; a report database and its logs add a few.
constexpr int kEngineSlots = 4096;
constinit EngineSlot g_engine[kEngineSlots];
constinit std::atomic<int> g_engineSlotsUsed{0};
constinit std::atomic<int> g_engineCount{0};
constinit std::atomic<int> g_engineProcess{0};

void writeSlot(EngineSlot &slot, int fd, const FileId &file)
{
    const unsigned sequence = slot.sequence.load(std::memory_order_relaxed);
    slot.sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    slot.fd.store(fd, std::memory_order_relaxed);
    slot.device.store(file.device, std::memory_order_relaxed);
    slot.inode.store(file.inode, std::memory_order_relaxed);
    slot.sequence.store(sequence + 2, std::memory_order_release);
}

bool readSlot(const EngineSlot &slot, int *fd, FileId *file)
{
    const unsigned before = slot.sequence.load(std::memory_order_acquire);
    if (before & 1u)
        return false;
    *fd = slot.fd.load(std::memory_order_relaxed);
    file->device = slot.device.load(std::memory_order_relaxed);
    file->inode = slot.inode.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    return slot.sequence.load(std::memory_order_relaxed) == before && *fd >= 0;
}

// The first of the engine's descriptors that match says so.
template <typename Match>
int findEngineDescriptor(Match match)
{
    if (g_engineCount.load(std::memory_order_acquire) == 0)
        return -1;
    const int used = g_engineSlotsUsed.load(std::memory_order_acquire);
    for (int i = 0; i < used; ++i) {
        int fd = -1;
        FileId file;
        if (readSlot(g_engine[i], &fd, &file) && match(fd, file))
            return fd;
    }
    return -1;
}

// --- Descriptors kept ------------------------------------------------------

enum : unsigned { kFree = 0, kKept = 1 };

struct KeptSlot {
    std::atomic<unsigned> state{kFree};
    std::atomic<std::uint64_t> device{0};
    std::atomic<std::uint64_t> inode{0};
};

// By descriptor number, in pages mapped as the numbers are met: 1,024
// pages of 1,024 numbers reach the system's own most (fs.nr_open).
constexpr int kPageBits = 10;
constexpr int kPageSlots = 1 << kPageBits;
constexpr int kPages = 1024;
constinit std::atomic<KeptSlot *> g_keptPages[kPages]{};
constinit std::atomic<int> g_keptPagesUsed{0};
constinit std::atomic<int> g_keptCount{0};
// Kept without a note (no page to be had): open until the process ends.
constinit std::atomic<int> g_keptUnnoted{0};

KeptSlot *keptSlot(int fd, bool make)
{
    if (fd < 0 || fd >= kPages * kPageSlots)
        return nullptr;
    const int page = fd >> kPageBits;
    KeptSlot *slots = g_keptPages[page].load(std::memory_order_acquire);
    if (!slots && make) {
        constexpr std::size_t bytes = sizeof(KeptSlot) * kPageSlots;
        void *const mapped = reinterpret_cast<void *>(
            callSystem(SYS_mmap, 0, long(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (mapped == MAP_FAILED)
            return nullptr;
        KeptSlot *made = static_cast<KeptSlot *>(mapped);
        for (int i = 0; i < kPageSlots; ++i)
            new (made + i) KeptSlot;
        if (g_keptPages[page].compare_exchange_strong(slots, made, std::memory_order_acq_rel)) {
            slots = made;
            int used = g_keptPagesUsed.load(std::memory_order_relaxed);
            while (used < page + 1 && !g_keptPagesUsed.compare_exchange_weak(used, page + 1, std::memory_order_acq_rel)) {
            }
        } else {
            callSystem(SYS_munmap, reinterpret_cast<long>(mapped), long(bytes));
        }
    }
    return slots ? slots + (fd & (kPageSlots - 1)) : nullptr;
}

// Kept from the programs this one starts, as a closed one would be.
void hideFromStartedPrograms(int fd)
{
    const long flags = callSystem(SYS_fcntl, fd, F_GETFD);
    if (flags >= 0 && !(flags & FD_CLOEXEC))
        callSystem(SYS_fcntl, fd, F_SETFD, flags | FD_CLOEXEC);
}

// The process's soft limit of open files rises with what is kept: each kept
// descriptor takes a number, which the process gets back above its limit,
// as far as the hard limit lets it (a few more at a time, to raise it
// seldom). The allowance is the soft limit as it was set by others (the
// session, the user, a test), taken again whenever it is not the one set
// here last; the limit is never lowered here.
constexpr std::uint64_t kRoomStep = 64;
constinit std::atomic<std::uint64_t> g_allowance{0};
constinit std::atomic<std::uint64_t> g_raisedTo{0};
constinit std::atomic_flag g_raising;

struct Limit {
    std::uint64_t soft;
    std::uint64_t hard;
};

void makeRoomFor(int kept)
{
    // Another close raises it meanwhile: the next one looks again.
    if (g_raising.test_and_set(std::memory_order_acquire))
        return;
    Limit now{};
    if (callSystem(SYS_prlimit64, 0, RLIMIT_NOFILE, 0, reinterpret_cast<long>(&now)) == 0 && now.soft != RLIM_INFINITY) {
        if (now.soft != g_raisedTo.load(std::memory_order_relaxed))
            g_allowance.store(now.soft, std::memory_order_relaxed);
        const std::uint64_t wanted = g_allowance.load(std::memory_order_relaxed) + std::uint64_t(kept);
        if (now.soft < wanted && now.soft < now.hard) {
            const Limit raised{wanted + kRoomStep < now.hard ? wanted + kRoomStep : now.hard, now.hard};
            if (callSystem(SYS_prlimit64, 0, RLIMIT_NOFILE, reinterpret_cast<long>(&raised), 0) == 0)
                g_raisedTo.store(raised.soft, std::memory_order_relaxed);
        }
    }
    g_raising.clear(std::memory_order_release);
}

} // namespace

std::uint64_t givenOpenFilesLimit()
{
    const std::uint64_t raisedTo = g_raisedTo.load(std::memory_order_relaxed);
    Limit now{};
    if (raisedTo == 0 || callSystem(SYS_prlimit64, 0, RLIMIT_NOFILE, 0, reinterpret_cast<long>(&now)) != 0 || now.soft != raisedTo)
        return 0;
    return g_allowance.load(std::memory_order_relaxed);
}

namespace {

// --- Notes -------------------------------------------------------------------

// Written under a sequence: 2n+1 while note n is written, 2n+2 once it is.
struct NoteSlot {
    std::atomic<std::uint64_t> sequence{0};
    int fd = -1;
    const void *caller = nullptr;
    char file[sizeof NotedClose::file] = {};
};

constexpr std::uint64_t kNotes = 64;
constinit NoteSlot g_notes[kNotes];
constinit std::atomic<std::uint64_t> g_notesWritten{0};
constinit std::atomic<bool> g_noting{false};
// Only the taker reads and moves it (under the engine files' lock).
constinit std::uint64_t g_notesTaken = 0;

// "/proc/self/fd/<fd>", without a function of the C library.
void descriptorLink(int fd, char (&link)[32])
{
    const char prefix[] = "/proc/self/fd/";
    std::size_t at = 0;
    for (; prefix[at]; ++at)
        link[at] = prefix[at];
    char digits[12];
    int n = 0;
    unsigned value = unsigned(fd);
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value && n < 11);
    while (n > 0)
        link[at++] = digits[--n];
    link[at] = '\0';
}

} // namespace

bool regularFileOf(int fd, FileId *file)
{
    if (fd < 0)
        return false;
    const int saved = errno;
    struct stat st {};
    const long looked = callSystem(SYS_fstat, fd, reinterpret_cast<long>(&st));
    errno = saved;
    if (looked != 0 || !S_ISREG(st.st_mode))
        return false;
    *file = {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
    return true;
}

int processId()
{
    return int(callSystem(SYS_getpid));
}

bool addEngineDescriptor(int fd, const FileId &file)
{
    const int used = g_engineSlotsUsed.load(std::memory_order_relaxed);
    int free = -1;
    for (int i = 0; i < used && free < 0; ++i)
        if (g_engine[i].fd.load(std::memory_order_relaxed) < 0)
            free = i;
    if (free < 0) {
        if (used == kEngineSlots)
            return false;
        free = used;
    }
    g_engineProcess.store(processId(), std::memory_order_relaxed);
    writeSlot(g_engine[free], fd, file);
    if (free == used)
        g_engineSlotsUsed.store(used + 1, std::memory_order_release);
    g_engineCount.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

bool removeEngineDescriptor(int fd, FileId *file)
{
    const int used = g_engineSlotsUsed.load(std::memory_order_relaxed);
    for (int i = 0; i < used; ++i) {
        EngineSlot &slot = g_engine[i];
        if (slot.fd.load(std::memory_order_relaxed) != fd)
            continue;
        if (file)
            *file = {slot.device.load(std::memory_order_relaxed), slot.inode.load(std::memory_order_relaxed)};
        writeSlot(slot, -1, {});
        g_engineCount.fetch_sub(1, std::memory_order_acq_rel);
        return true;
    }
    return false;
}

bool isEngineDescriptor(int fd)
{
    return fd >= 0 && findEngineDescriptor([fd](int held, const FileId &) { return held == fd; }) >= 0;
}

bool engineHoldsFile(const FileId &file)
{
    return engineDescriptorOf(file) >= 0;
}

int engineDescriptorOf(const FileId &file)
{
    return findEngineDescriptor([&file](int, const FileId &held) { return held == file; });
}

int engineDescriptorCount()
{
    return g_engineCount.load(std::memory_order_acquire);
}

int engineProcess()
{
    return g_engineProcess.load(std::memory_order_relaxed);
}

bool keep(int fd, const FileId &file)
{
    KeptSlot *const slot = keptSlot(fd, true);
    if (slot) {
        if (slot->state.load(std::memory_order_acquire) == kKept)
            return true;
        slot->device.store(file.device, std::memory_order_relaxed);
        slot->inode.store(file.inode, std::memory_order_relaxed);
        unsigned expected = kFree;
        if (!slot->state.compare_exchange_strong(expected, kKept, std::memory_order_acq_rel))
            return true;
        g_keptCount.fetch_add(1, std::memory_order_acq_rel);
    } else {
        g_keptUnnoted.fetch_add(1, std::memory_order_acq_rel);
    }
    hideFromStartedPrograms(fd);
    makeRoomFor(g_keptCount.load(std::memory_order_acquire) + g_keptUnnoted.load(std::memory_order_acquire));
    return slot != nullptr;
}

void closeKept(const FileId &file)
{
    const int pages = g_keptPagesUsed.load(std::memory_order_acquire);
    for (int page = 0; page < pages; ++page) {
        KeptSlot *const slots = g_keptPages[page].load(std::memory_order_acquire);
        if (!slots)
            continue;
        for (int i = 0; i < kPageSlots; ++i) {
            KeptSlot &slot = slots[i];
            if (slot.state.load(std::memory_order_acquire) != kKept ||
                FileId{slot.device.load(std::memory_order_relaxed), slot.inode.load(std::memory_order_relaxed)} != file)
                continue;
            unsigned expected = kKept;
            if (!slot.state.compare_exchange_strong(expected, kFree, std::memory_order_acq_rel))
                continue;
            g_keptCount.fetch_sub(1, std::memory_order_acq_rel);
            const int saved = errno;
            callSystem(SYS_close, (page << kPageBits) | i);
            errno = saved;
        }
    }
}

void forgetKept(int fd)
{
    KeptSlot *const slot = keptSlot(fd, false);
    unsigned expected = kKept;
    if (slot && slot->state.compare_exchange_strong(expected, kFree, std::memory_order_acq_rel))
        g_keptCount.fetch_sub(1, std::memory_order_acq_rel);
}

int keptCount()
{
    return g_keptCount.load(std::memory_order_acquire);
}

void noteClosesKept(bool on)
{
    if (on && !g_noting.load(std::memory_order_acquire))
        g_notesTaken = g_notesWritten.load(std::memory_order_acquire);
    g_noting.store(on, std::memory_order_release);
}

void noteCloseKept(int fd, const void *caller)
{
    if (!g_noting.load(std::memory_order_acquire))
        return;
    const std::uint64_t n = g_notesWritten.fetch_add(1, std::memory_order_acq_rel);
    NoteSlot &slot = g_notes[n % kNotes];
    slot.sequence.store(2 * n + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    slot.fd = fd;
    slot.caller = caller;
    char link[32];
    descriptorLink(fd, link);
    const int saved = errno;
    const long length = callSystem(SYS_readlinkat, AT_FDCWD, reinterpret_cast<long>(link), reinterpret_cast<long>(slot.file),
                               long(sizeof slot.file - 1));
    errno = saved;
    slot.file[length > 0 ? length : 0] = '\0';
    slot.sequence.store(2 * n + 2, std::memory_order_release);
}

bool takeNotedClose(NotedClose *note)
{
    const std::uint64_t written = g_notesWritten.load(std::memory_order_acquire);
    if (g_notesTaken >= written)
        return false;
    const std::uint64_t n = g_notesTaken;
    *note = NotedClose{};
    // Written over before it was taken: told as a close without a note.
    if (written - n > kNotes) {
        ++g_notesTaken;
        return true;
    }
    const NoteSlot &slot = g_notes[n % kNotes];
    const std::uint64_t before = slot.sequence.load(std::memory_order_acquire);
    if (before < 2 * n + 2)
        return false;
    if (before == 2 * n + 2) {
        note->fd = slot.fd;
        note->caller = slot.caller;
        for (std::size_t i = 0; i < sizeof note->file; ++i)
            note->file[i] = slot.file[i];
        std::atomic_thread_fence(std::memory_order_acquire);
        if (slot.sequence.load(std::memory_order_relaxed) != before)
            *note = NotedClose{};
    }
    ++g_notesTaken;
    return true;
}

} // namespace dk::files::held
