#pragma once

#include <QString>

namespace dk::shell {

// Qt's painting shares a large fill out among the threads of its global
// thread pool and waits until every part is done. The pool makes its
// threads as it needs them and lets each go after half a minute unused; a
// thread the system refuses it leaves that part undone, and the window's
// thread waits for ever, holding whatever it holds (a lock on the shared
// file). So the pool's threads are made here, before anything is painted,
// and kept for the program's life: the painting never asks the system for
// a thread again. Each is given a small stack, so that the threads kept
// take little of the memory the process may use.
//
// Runs on the window's thread, after the application is made, before
// anything is painted; once the threads are kept, again does nothing. ""
// when the painting has its threads (as many as the machine's cores, up to
// four, or as many as the system gave, at least one); else words that say
// the system refused the program even one, and the program cannot start.
QString keepPaintingThreads();

} // namespace dk::shell
