#pragma once

#include <QtGlobal>

namespace dk::db {

// While one lives, under a limit of the process's address space, the
// engine may take no more of its heap than the room the limit leaves less
// what the rest of the process needs meanwhile (reserve: its threads'
// stacks, the toolkit's own work). The engine then meets the end of the
// room first and says so (out of memory, which the program tells as memory
// run out), where the toolkit's code, which takes for granted that memory
// is there, would end the process; its caches shrink as the room fills.
// Without a limit, or where the process's size cannot be read, it changes
// nothing. The limits set before come back when it ends (when the last
// of several ends: the limits are the whole process's).
class EngineMemoryBudget {
public:
    explicit EngineMemoryBudget(qint64 reserve = kReserve);
    ~EngineMemoryBudget();
    EngineMemoryBudget(const EngineMemoryBudget &) = delete;
    EngineMemoryBudget &operator=(const EngineMemoryBudget &) = delete;

    // What the process needs beside the engine's heap, by default.
    static constexpr qint64 kReserve = 48LL * 1024 * 1024;

    // The limit of the process's address space in bytes, or -1 when none.
    static qint64 addressSpaceLimit();
    // The room the limit of the address space leaves the process now, or
    // -1 when there is no limit or the process's size cannot be read.
    static qint64 roomLeft();

private:
    bool m_set = false;
};

} // namespace dk::db
