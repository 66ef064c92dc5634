#pragma once

#include "Outcome.h"

namespace dk {

// Memory run out: the system gave the program no more memory (a
// std::bad_alloc, the engine's "out of memory"). It is told as itself, with
// what was being done: the act stops there, and what it began is undone as
// a failure undoes it (its transaction rolled back, its DOS writes taken
// back). A caller that reports failures catches it as the Error it is.
class MemoryRunOut : public Error {
public:
    // The error number of memory run out.
    static constexpr int kNumber = 7;
    // doing: what was being done, as it follows "while" ("loading today's
    // DOS day file /shop/dos/moda0827.07").
    explicit MemoryRunOut(const QString &doing);
};

// Whether an error is memory run out.
bool isMemoryRunOut(const Error &e);

} // namespace dk
