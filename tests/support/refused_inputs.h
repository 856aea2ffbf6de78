#pragma once

// What no file reader may hang on or fill the memory with: a pipe nobody
// writes to, a pipe whose writer never writes, the zero device, a folder
// and a file one byte over the reader's limit. Each reader is tried in a
// child process under a time limit and a memory ceiling, so that a reader
// that hangs or grows without end fails its test instead of the run.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCORVANE_REFUSED_INPUTS_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SCORVANE_REFUSED_INPUTS_SANITIZED 1
#endif

struct RefusedInput {
    std::string what;
    std::string path;
};

class RefusedInputs {
public:
    // The inputs, made in `folder` under names ending in `extension`.
    RefusedInputs(const std::filesystem::path& folder, const std::string& extension, std::uint64_t limit)
    {
        std::filesystem::create_directories(folder);
        const std::string idle = (folder / ("idle-pipe" + extension)).string();
        const std::string held = (folder / ("held-pipe" + extension)).string();
        ::mkfifo(idle.c_str(), 0600);
        ::mkfifo(held.c_str(), 0600);
        // Held open for writing (and reading, so the open itself does not
        // wait) for as long as the inputs live: a reader waits for data
        // that never comes.
        heldFd_ = ::open(held.c_str(), O_RDWR | O_CLOEXEC);
        const std::filesystem::path tooLarge = folder / ("too-large" + extension);
        const int fd = ::open(tooLarge.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            [[maybe_unused]] const int ignored = ::ftruncate(fd, off_t(limit + 1));
            ::close(fd);
        }
        const std::filesystem::path directory = folder / ("folder" + extension);
        std::filesystem::create_directories(directory);
        const std::filesystem::path zero = folder / ("zero" + extension);
        std::error_code ec;
        std::filesystem::create_symlink("/dev/zero", zero, ec);
        inputs_ = {{"a pipe nobody writes to", idle},
                   {"a pipe whose writer never writes", held},
                   {"the zero device", zero.string()},
                   {"a folder", directory.string()},
                   {"a file over the limit", tooLarge.string()}};
    }
    ~RefusedInputs()
    {
        if (heldFd_ >= 0)
            ::close(heldFd_);
    }
    RefusedInputs(const RefusedInputs&) = delete;
    RefusedInputs& operator=(const RefusedInputs&) = delete;

    const std::vector<RefusedInput>& inputs() const { return inputs_; }

private:
    int heldFd_ = -1;
    std::vector<RefusedInput> inputs_;
};

// Runs `refuses` in a child process given `seconds` and (where no sanitizer
// owns the address space) a gigabyte of memory. The child's answer, or
// "hung" or "crashed".
inline std::string RunRefusal(const std::function<bool()>& refuses, unsigned seconds = 20)
{
    const pid_t child = ::fork();
    if (child < 0)
        return "no child process";
    if (child == 0) {
        ::alarm(seconds);
#ifndef SCORVANE_REFUSED_INPUTS_SANITIZED
        rlimit memory{rlim_t(1) << 30, rlim_t(1) << 30};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        ::_exit(refuses() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0 ? "refused" : "read as if it were a file";
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        return "hung";
    return "crashed";
}
