#pragma once

#include "Outcome.h"

namespace dk {

// A thread the system refused the program: it may run no more threads (the
// threads its user may run are all taken), or has no memory left for
// another's stack; the system does not say which. Told as itself, with what
// was being done, as memory run out is (MemoryRunOut.h): the act stops
// there, what it began is undone, and the program goes on.
class ThreadRefused : public Error {
public:
    // The error number of a thread refused: the number the suite's other
    // programs show for no room for a stack.
    static constexpr int kNumber = 28;
    // doing: what was being done, as it follows "while" ("sending the mail
    // message"); error: the system's error number for the refusal.
    ThreadRefused(const QString &doing, int error);
};

} // namespace dk
