#pragma once

// A disk with no room left, for a file this process holds open: the
// descriptors open on the file are pointed at /dev/full, where every write
// fails with ENOSPC as on a full disk (reads give zeros). The file itself
// stays as it was.

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

// The number of descriptors pointed at /dev/full.
inline int FillDiskUnder(const std::string& fileName)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target = fs::canonical(fileName, ec);
    if (ec)
        return 0;
    std::vector<int> descriptors;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        if (fs::read_symlink(entry.path(), linkError) == target && !linkError)
            descriptors.push_back(std::stoi(entry.path().filename().string()));
    }
    const int full = ::open("/dev/full", O_RDWR | O_CLOEXEC);
    if (full < 0)
        return 0;
    int pointed = 0;
    for (const int fd : descriptors)
        if (::dup3(full, fd, O_CLOEXEC) == fd)
            ++pointed;
    ::close(full);
    return pointed;
}
