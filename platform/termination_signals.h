#pragma once

// The signals with which the system asks a program to end: SIGTERM (the
// desktop session ending, a shutdown, kill) and SIGHUP (the terminal it was
// started from going away). A signal handler may do next to nothing safely,
// so the handler only writes the signal's number, one byte, to a pipe; the
// program's event loop watches the pipe's other end and ends the program in
// good order from there.

namespace platform {

// Installs the handlers of SIGTERM and SIGHUP and answers the end of the
// pipe to read the signals from (a byte each, its number; the end never
// blocks), or -1 when no pipe could be made (the signals then end the
// program as they always do). A signal the program was started to ignore
// (SIGHUP under nohup) stays ignored. The pipe is made once per process
// and stays; a second watch answers the same end.
int WatchTerminationSignals();
// The signals do again what they did before the watch began.
void StopWatchingTerminationSignals();
// The number of the next signal waiting in the pipe, or 0 when none is.
int NextTerminationSignal();

} // namespace platform
