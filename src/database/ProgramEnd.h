#pragma once

#include <functional>

namespace dk {

// Ends the program at once. Tests replace the handler.
void programEnd();
void setProgramEndHandler(std::function<void()> handler);

} // namespace dk
