#pragma once

// While one of these stands, the system refuses this process every thread
// made with its default stack (a thread of std::thread, a QThread without a
// stack size of its own), as it does when the threads a user may run are
// all taken or no memory is left for another's stack: the default stack is
// made larger than the address space, and put back as it was after.
// Threads given a stack size of their own are made as before.

#include <pthread.h>

namespace dk::test {

class ThreadsRefused {
public:
    ThreadsRefused();
    ~ThreadsRefused();
    ThreadsRefused(const ThreadsRefused &) = delete;
    ThreadsRefused &operator=(const ThreadsRefused &) = delete;

    // Whether the refusal is in place (the system took the default asked for).
    bool inPlace() const { return m_inPlace; }

private:
    pthread_attr_t m_was;
    bool m_saved = false;
    bool m_inPlace = false;
};

} // namespace dk::test
