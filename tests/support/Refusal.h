#pragma once

#include "platform/Outcome.h"

#include <QString>
#include <functional>

namespace dk::test {

// The words of the refusal f throws (the program's Error); "" when it
// throws none.
inline QString refusalOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Error &e) {
        return e.description();
    }
    return {};
}

} // namespace dk::test
