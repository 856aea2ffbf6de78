#pragma once

// Running other programs and waiting while the user interface stays alive.

#include <string>
#include <vector>

namespace platform {

// RunAndWait's result when waiting stopped because the application is
// terminating while the program was still running.
inline constexpr int kStillRunning = 259;

// Splits a command line into the program and its arguments: blanks and tabs
// separate, double quotes group (a doubled quote inside them is one quote).
// No other character is special, so nothing in a file name can add a command.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Starts the program argv[0] (looked up on PATH) with the arguments that
// follow, in the current folder, and waits for it in steps of 100 ms,
// processing pending user-interface events after each step. Returns its exit
// code (128 + the signal number when a signal ended it), -1 when it cannot be
// started, or kStillRunning when the application began terminating first.
// No shell is involved. The show mode has no meaning for programs here and
// is accepted for the callers' sake.
int RunAndWait(const std::vector<std::string>& argv, int showMode = 1);
// The same for a command line, split by SplitCommandLine.
int RunAndWait(const std::string& commandLine, int showMode = 1);

// Processes user-interface events until that many seconds have passed.
void WaitSeconds(double seconds);

} // namespace platform
