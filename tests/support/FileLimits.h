#pragma once

#include <string>
#include <vector>

#include <sys/resource.h>

namespace dk::test {

// The files this process holds open now.
int filesOpen();

// For its life, the process's soft limit of open files is soft (the hard
// limit as it is); set() says whether the system took it.
class SoftFileLimit {
public:
    explicit SoftFileLimit(rlim_t soft);
    ~SoftFileLimit();
    SoftFileLimit(const SoftFileLimit &) = delete;
    SoftFileLimit &operator=(const SoftFileLimit &) = delete;
    bool set() const { return m_set; }
    // Why the hard limit leaves no room for kept descriptors beside the
    // soft limit asked for (and as many again as it for the process's own
    // files); "" when it does.
    std::string noRoomFor(int kept) const;

private:
    rlim_t m_soft;
    struct rlimit m_was {};
    bool m_set = false;
};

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
