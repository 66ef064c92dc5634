#pragma once

#include <QString>

#include <functional>

namespace dk::test {

// Watches, in a test program, that nothing drops the database engine's
// locks: every close(2) of the process passes here first (this file's close
// stands in front of the C library's), and a descriptor of a file the
// engine holds open, closed by anyone but the engine, is reported (the
// stack that closed it printed on the standard error), as is every open of
// such a file that the files layer refuses. The report gets
// words that name the file; the tests fail the running test with them.
void watchEngineLocks(std::function<void(const QString &words)> report);

} // namespace dk::test
