#include "ClosesUnderway.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace dk::files::held {

namespace {

// A close announces its file in a slot of its own. The slot's word says
// whether the slot is taken, whether the file is written in it, and whether
// the engine side waits on it, above a turn counted up each time the slot
// is let go of, so that one announcement is never taken for the next.
constexpr std::uint32_t kTaken = 1;
constexpr std::uint32_t kAnnounced = 2;
constexpr std::uint32_t kWaitedOn = 4;
constexpr std::uint32_t kTurn = 8;

struct CloseSlot {
    std::atomic<std::uint32_t> word{0};
    std::atomic<std::uint64_t> device{0};
    std::atomic<std::uint64_t> inode{0};
};

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) && std::atomic<std::uint32_t>::is_always_lock_free,
              "the system waits on the slot's word itself");

// As many closes of regular files at once as a process makes, and more.
constexpr int kCloseSlots = 256;
constinit CloseSlot g_closes[kCloseSlots];
// Closes that found every slot taken, and whether the engine side waits on
// them.
constinit std::atomic<std::uint32_t> g_closesWithoutSlot{0};
constinit std::atomic<std::uint32_t> g_waitingOnClosesWithoutSlot{0};

// Blocks while word holds value, until woken (or at once when it no longer
// holds it); errno as it was.
void waitWhile(std::atomic<std::uint32_t> &word, std::uint32_t value)
{
    const int saved = errno;
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t *>(&word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
    errno = saved;
}

void wakeAll(std::atomic<std::uint32_t> &word)
{
    const int saved = errno;
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t *>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
    errno = saved;
}

int takeSlot()
{
    for (int i = 0; i < kCloseSlots; ++i) {
        std::uint32_t word = g_closes[i].word.load(std::memory_order_relaxed);
        if (!(word & kTaken) && g_closes[i].word.compare_exchange_strong(word, word | kTaken, std::memory_order_relaxed))
            return i;
    }
    return -1;
}

// Blocks until the announcement the slot held as word is let go of.
void waitForTheClose(CloseSlot &slot, std::uint32_t word)
{
    std::uint32_t now = slot.word.load(std::memory_order_acquire);
    while ((now | kWaitedOn) == (word | kWaitedOn)) {
        if (!(now & kWaitedOn)) {
            if (!slot.word.compare_exchange_weak(now, now | kWaitedOn, std::memory_order_relaxed))
                continue;
            now |= kWaitedOn;
        }
        waitWhile(slot.word, now);
        now = slot.word.load(std::memory_order_acquire);
    }
}

} // namespace

CloseOfFile::CloseOfFile(const FileId &file)
    : m_slot(takeSlot())
{
    if (m_slot < 0) {
        g_closesWithoutSlot.fetch_add(1, std::memory_order_seq_cst);
    } else {
        // Written as under a sequence: the file after the slot is taken,
        // and announced after the file is written.
        CloseSlot &slot = g_closes[m_slot];
        std::atomic_thread_fence(std::memory_order_release);
        slot.device.store(file.device, std::memory_order_relaxed);
        slot.inode.store(file.inode, std::memory_order_relaxed);
        slot.word.store(slot.word.load(std::memory_order_relaxed) | kAnnounced, std::memory_order_release);
    }
    // The engine's descriptors are read after this.
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

CloseOfFile::~CloseOfFile()
{
    if (m_slot < 0) {
        g_closesWithoutSlot.fetch_sub(1, std::memory_order_seq_cst);
        if (g_waitingOnClosesWithoutSlot.load(std::memory_order_seq_cst) != 0)
            wakeAll(g_closesWithoutSlot);
        return;
    }
    // Let go of for the next turn; only the engine side changes the word
    // meanwhile (it marks it waited on).
    CloseSlot &slot = g_closes[m_slot];
    std::uint32_t word = slot.word.load(std::memory_order_relaxed);
    while (!slot.word.compare_exchange_weak(word, (word & ~(kTurn - 1)) + kTurn, std::memory_order_release,
                                            std::memory_order_relaxed)) {
    }
    if (word & kWaitedOn)
        wakeAll(slot.word);
}

void closesOfFileEnded(const FileId &file)
{
    // The engine's descriptors were changed before this.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    for (CloseSlot &slot : g_closes) {
        const std::uint32_t word = slot.word.load(std::memory_order_acquire);
        if (!(word & kAnnounced))
            continue;
        const FileId announced{slot.device.load(std::memory_order_relaxed), slot.inode.load(std::memory_order_relaxed)};
        std::atomic_thread_fence(std::memory_order_acquire);
        // Read whole, of that very announcement (else it has ended).
        if ((slot.word.load(std::memory_order_relaxed) | kWaitedOn) != (word | kWaitedOn) || announced != file)
            continue;
        waitForTheClose(slot, word);
    }
    if (g_closesWithoutSlot.load(std::memory_order_seq_cst) == 0)
        return;
    g_waitingOnClosesWithoutSlot.fetch_add(1, std::memory_order_seq_cst);
    for (std::uint32_t left; (left = g_closesWithoutSlot.load(std::memory_order_seq_cst)) != 0;)
        waitWhile(g_closesWithoutSlot, left);
    g_waitingOnClosesWithoutSlot.fetch_sub(1, std::memory_order_seq_cst);
}

} // namespace dk::files::held
