#pragma once

class QString;

namespace dk::crash {

// The places where a write has just reached a file: a commit, a DOS record,
// a rename or a removal. They do nothing in a normal run. The crash tests
// start the program with DRAVICK_CRASH_AT=n to have it killed (SIGKILL, as
// a power cut or the task manager would) at the n-th place reached after
// arm(), and with DRAVICK_CRASH_TRACE=file to have each place's name
// appended to that file as it is reached, so that they know how many places
// an operation passes. DRAVICK_CRASH_STOP_AT=n has it stop there instead
// (SIGSTOP), holding whatever it holds, until the test lets it go on: what
// another station meets while an operation is under way ("n,m,..." stops it
// at each of those places in turn).
void point(const char *where);

// DRAVICK_FAIL_SYNC=ending has the write of a file or folder to the disk
// fail, as a disk that reports an error fails it, when it is the write of a
// file with that ending or follows a step on a name with that ending (a
// rename to it, a removal of it): what a step that counts on that write does
// when it cannot be sure of the disk. Whether the write of this name, or
// after a step on it, is to fail so.
bool syncFails(const QString &name);

// Starts the count: places reached before are not counted (a test's set-up).
void arm();

} // namespace dk::crash
