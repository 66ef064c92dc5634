#pragma once

#include <QString>

namespace dk::test {

// What the program writes to its standard error stream while one lives.
class CapturedStderr {
public:
    CapturedStderr();
    ~CapturedStderr();
    CapturedStderr(const CapturedStderr &) = delete;
    CapturedStderr &operator=(const CapturedStderr &) = delete;

    // What was written so far.
    QString text() const;

private:
    int m_saved = -1;
    int m_file = -1;
};

} // namespace dk::test
