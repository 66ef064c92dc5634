/*
 * Ends the program through a handler that can be replaced, or by exit(0) when no handler is set.
 */
#include "ProgramEnd.h"

#include <cstdlib>

namespace dk {

namespace {
std::function<void()> g_programEnd;
} // namespace

void setProgramEndHandler(std::function<void()> handler)
{
    g_programEnd = std::move(handler);
}

void programEnd()
{
    if (g_programEnd) {
        g_programEnd();
        return;
    }
    std::exit(0);
}

} // namespace dk
