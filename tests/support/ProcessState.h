#pragma once

#include <QtGlobal>

namespace dk::test {

// The state of a process, or of a thread of this one (by its id), as the
// system tells it: 'R' running, 'S' waiting, 'T' stopped, 'Z' ended and not
// yet waited for...; 0 when it cannot be read.
char processState(qint64 id);

// The processor time this process has spent so far, in seconds.
double processorSeconds();

} // namespace dk::test
