/*
 * Starts a program directly from an argument list and waits for it by polling, so that the calling
 * thread can keep handling user-interface events. A command line is first split into arguments,
 * then takes the same path as a ready-made list. The wait alternates between polling the child for
 * one step and processing pending events, until the child ends or event processing reports false.
 * The timed wait runs the same events against a steady clock, so changes to the system time don't
 * affect it.
 */
#include "platform/process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/gui_hooks.h"

extern char** environ;

namespace platform {

std::vector<std::string> SplitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> args;
    std::size_t i = 0;
    const std::size_t n = commandLine.size();
    auto isSeparator = [](char c) { return c == ' ' || c == '\t'; };
    while (true) {
        while (i < n && isSeparator(commandLine[i]))
            ++i;
        if (i >= n)
            break;
        std::string arg;
        bool quoted = false;
        for (; i < n && (quoted || !isSeparator(commandLine[i])); ++i) {
            char c = commandLine[i];
            if (c != '"') {
                arg += c;
            } else if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
                arg += '"';
                ++i;
            } else {
                // A quote switches grouping without ending the argument: a"b c"d gives ab cd, and
                // "" alone gives an empty argument. An unclosed quote runs to the end of the line.
                quoted = !quoted;
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

namespace {

// Polls the child within one step so that a quick program does not cost a
// whole step. True with the exit code once it has ended.
bool WaitStep(pid_t pid, std::chrono::milliseconds step, int& exitCode)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + step;
    while (true) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status)
                                         : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 0;
            return true;
        }
        if (r < 0 && errno != EINTR) {
            // Someone else reaped it (SIGCHLD ignored): its code is lost.
            exitCode = 0;
            return true;
        }
        // Tested after waitpid, so even a step of zero polls the child once.
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

int RunAndWait(const std::vector<std::string>& argv, int /*showMode*/)
{
    if (argv.empty() || argv[0].empty())
        return -1;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp finds the end of the arguments by this null pointer.
    args.push_back(nullptr);

    pid_t pid = 0;
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;

    int exitCode = 0;
    // On kStillRunning the child is neither killed nor reaped.
    while (!WaitStep(pid, std::chrono::milliseconds(100), exitCode))
        if (!ProcessPendingEvents())
            return kStillRunning;
    return exitCode;
}

int RunAndWait(const std::string& commandLine, int showMode)
{
    return RunAndWait(SplitCommandLine(commandLine), showMode);
}

void WaitSeconds(double seconds)
{
    using Clock = std::chrono::steady_clock;
    // Zero, negative or NaN seconds end at once, after one round of events.
    const auto end = Clock::now() + std::chrono::duration<double>(seconds > 0 ? seconds : 0);
    while (true) {
        ProcessPendingEvents();
        auto now = Clock::now();
        if (now >= end)
            break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        // Sleeping at most 10 ms keeps events flowing during long waits.
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
    }
}

} // namespace platform
