#pragma once

#include <vector>

#include <sys/resource.h>

namespace dk::test {

// The files this process holds open now.
int filesOpen();

// For its life, the process may open no file beyond those it holds: its
// limit is the number it holds, and the numbers below it that are free are
// taken by fillers.
class NoFileLeft {
public:
    NoFileLeft();
    ~NoFileLeft();
    NoFileLeft(const NoFileLeft &) = delete;
    NoFileLeft &operator=(const NoFileLeft &) = delete;
    bool held() const { return m_held; }

private:
    struct rlimit m_was {};
    bool m_held = false;
    std::vector<int> m_fillers;
};

} // namespace dk::test
