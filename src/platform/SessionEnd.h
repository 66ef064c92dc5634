#pragma once

#include <functional>

namespace dk {

// The end of the session by a signal: SIGTERM (a logout, a shutdown, a
// kill), SIGHUP (the session or the terminal gone; a logout sends it right
// after SIGTERM) and SIGINT (Ctrl+C at a terminal). From the call on, the
// first of them runs endSteps on the main thread, from its event loop (or
// any loop a dialog runs there), never in the signal's handler: the
// handler only writes a byte to a pipe, which the loop watches. Once
// endSteps return, the process ends as that signal ends it, by its default
// action, so whoever sent it sees it ended by that signal.
//
// A signal that comes while the end steps wait to run or run does not cut
// them short: the standard error says that they are under way, and that
// SIGQUIT (Ctrl+\) or SIGKILL ends the program at once, leaving what the
// steps would have removed to a later start, as after any kill.
//
// Only the station's own signal ends it, and nothing else turns the end by
// a signal off: a child that a library of the process forked (GLib starts
// programs so) inherits the handler and the pipe, and when it meets one of
// the signals before its exec it ends by it as it would without the
// handler, telling the station nothing; whatever else comes through the
// pipe is read and passed over.
//
// A signal the program was started to ignore (nohup, a shell's job in the
// background) stays ignored. Call once, from the main thread, with its
// event loop about to run.
void endSessionBySignals(std::function<void()> endSteps);

} // namespace dk
