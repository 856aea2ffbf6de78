#pragma once

// A program run as a process of its own while the test goes on: its
// standard output and error are read as they come, it can be sent signals,
// and it is killed if the test leaves it running. OwnTest runs a test of
// the running test program (usually a disabled one, which is the child's
// part of a test) that way.

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

class ChildProcess {
public:
    // argv[0] is the program's full path; `environment` holds NAME=VALUE
    // entries in place of this process's own of the same names. The child
    // starts with the signals that end a program at their defaults and none
    // blocked, as a desktop starts it, whatever the test run ignores (under
    // nohup, say).
    ChildProcess(std::vector<std::string> argv, const std::vector<std::string>& environment)
    {
        int ends[2];
        if (argv.empty() || ::pipe2(ends, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signal : {SIGHUP, SIGINT, SIGTERM, SIGPIPE})
            sigaddset(&defaults, signal);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        std::vector<std::string> env = SpawnEnvironment(environment);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        if (::posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        out_ = ends[0];
    }
    ~ChildProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait(std::chrono::seconds(10));
        }
        if (out_ >= 0)
            ::close(out_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The process, while it runs; -1 once it has ended or never started.
    pid_t Pid() const { return pid_; }
    const std::string& Output() const { return output_; }

    // Reads until the output holds the text; false when the process ends
    // its output or the time is up first.
    bool ReadUntil(const std::string& text, std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (output_.find(text) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(int(left.count())))
                return false;
        }
        return true;
    }

    // The process's end: its wait status, or -1 when it did not end in time.
    int Wait(std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                while (ReadSome(0)) {
                }
                return status;
            }
            ReadSome(50);
        }
        return -1;
    }

private:
    bool ReadSome(int ms)
    {
        pollfd p{out_, POLLIN, 0};
        if (out_ < 0 || ::poll(&p, 1, ms) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        output_.append(buffer, std::size_t(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
};

// The arguments that run the named test of this test program, disabled or
// not, and no other.
inline std::vector<std::string> OwnTest(const std::string& name)
{
    return {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + name,
            "--gtest_also_run_disabled_tests"};
}

// The wait status in words, for failure messages.
inline std::string EndOf(int status)
{
    if (status == -1)
        return "still running";
    if (WIFSIGNALED(status))
        return std::string("ended by signal ") + strsignal(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
}
