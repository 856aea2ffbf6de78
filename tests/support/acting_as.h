#pragma once

// Another user at work in this process, for the tests that need what the
// system refuses a plain user (the superuser is refused nothing by the
// permission bits): while it lives, the process runs with that user's
// effective user and group ids, and the folders on the way down to a
// folder let him pass, their modes given back at the end. Only the
// superuser can take another user's ids.

#include <filesystem>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

class ActingAs {
public:
    // A user of every Debian system.
    static constexpr uid_t Nobody = 65534;

    ActingAs(uid_t user, const std::filesystem::path& folder)
    {
        for (std::filesystem::path p = folder; p.has_relative_path(); p = p.parent_path()) {
            struct stat info {};
            if (::stat(p.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) != 0)
                continue;
            modes_.emplace_back(p, info.st_mode & 07777);
            ::chmod(p.c_str(), (info.st_mode & 07777) | S_IXOTH);
        }
        acting_ = ::setegid(user) == 0 && ::seteuid(user) == 0;
    }
    ~ActingAs()
    {
        [[maybe_unused]] const int user = ::seteuid(0);
        [[maybe_unused]] const int group = ::setegid(0);
        for (const auto& [path, mode] : modes_)
            ::chmod(path.c_str(), mode);
    }
    ActingAs(const ActingAs&) = delete;
    ActingAs& operator=(const ActingAs&) = delete;

    bool Acting() const { return acting_; }

private:
    std::vector<std::pair<std::filesystem::path, mode_t>> modes_;
    bool acting_ = false;
};
