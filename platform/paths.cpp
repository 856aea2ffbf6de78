#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::string EnvOr(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// A folder named by the environment, as the desktop's rules have it: only
// a full path counts.
std::string AbsoluteEnv(const char* name)
{
    std::string value = EnvOr(name);
    return !value.empty() && value[0] == '/' ? value : std::string();
}

const char* const NoHomeText =
    "the user has no home folder (HOME is not set, and the password database gives none)";

// The folder under XDG_<kind>_HOME, or under the home folder's `fallback`;
// "" without either.
std::string BaseFolder(const char* variable, const fs::path& fallback)
{
    const std::string base = AbsoluteEnv(variable);
    if (!base.empty())
        return base;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : (fs::path(home) / fallback).string();
}

OwnFolder Checked(std::string path)
{
    OwnFolder folder{std::move(path), {}};
    folder.problem = folder.path.empty() ? NoHomeText : FolderOpenToOthers(folder.path);
    return folder;
}

// The existing folders from the root down to the path (or as far as it
// exists), each with what lstat says of it.
template <typename Visit>
void EachExistingPrefix(const fs::path& path, Visit visit)
{
    fs::path prefix;
    for (const fs::path& part : path) {
        prefix /= part;
        struct stat info {};
        if (::lstat(prefix.c_str(), &info) != 0)
            return;
        if (!visit(prefix, info))
            return;
    }
}

bool TrustedOwner(uid_t owner)
{
    return owner == ::geteuid() || owner == 0;
}

} // namespace

PasswordEntry PasswordEntryOf(unsigned uid)
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    while (::getpwuid_r(uid_t(uid), &entry, buffer.data(), buffer.size(), &found) == ERANGE
           && buffer.size() < (std::size_t(1) << 20))
        buffer.resize(buffer.size() * 2);
    PasswordEntry known;
    if (found && found->pw_name)
        known.name = found->pw_name;
    if (found && found->pw_dir)
        known.home = found->pw_dir;
    return known;
}

std::string HomeFolder()
{
    const std::string home = AbsoluteEnv("HOME");
    if (!home.empty())
        return home;
    PasswordEntry own = PasswordEntryOf(::geteuid());
    if (!own.home.empty() && own.home[0] == '/')
        return own.home;
    return {};
}

std::string FolderOpenToOthers(const std::string& folder)
{
    std::error_code ec;
    const fs::path given = fs::absolute(fs::path(folder), ec).lexically_normal();
    if (ec)
        return {};
    std::string problem;
    // The links on the way as they are named: another user could point his
    // elsewhere at any time.
    EachExistingPrefix(given, [&](const fs::path& prefix, const struct stat& info) {
        if (S_ISLNK(info.st_mode) && !TrustedOwner(info.st_uid)) {
            problem = "the link " + prefix.string() + " belongs to another user";
            return false;
        }
        return true;
    });
    if (!problem.empty())
        return problem;
    // The folders the path leads through once its links are followed.
    const fs::path real = fs::weakly_canonical(given, ec);
    if (ec)
        return {};
    EachExistingPrefix(real, [&](const fs::path& prefix, const struct stat& info) {
        if (!S_ISDIR(info.st_mode))
            return false;
        if (!TrustedOwner(info.st_uid)) {
            problem = "the folder " + prefix.string() + " belongs to another user";
            return false;
        }
        const bool othersWrite = (info.st_mode & S_IWOTH) != 0
                                 || ((info.st_mode & S_IWGRP) != 0 && info.st_gid != ::getegid());
        // Above the folder, a sticky bit keeps each user's entries his own;
        // in the folder itself others could still add files of theirs.
        const bool itself = prefix == real;
        if (othersWrite && (itself || (info.st_mode & S_ISVTX) == 0)) {
            problem = "other users may write to the folder " + prefix.string();
            return false;
        }
        return true;
    });
    return problem;
}

int MakeOwnFolder(const std::string& folder)
{
    std::error_code ec;
    const fs::path path = fs::absolute(fs::path(folder), ec).lexically_normal();
    if (ec)
        return ec.value();
    fs::path prefix;
    for (const fs::path& part : path) {
        prefix /= part;
        if (part.empty())
            continue;
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

OwnFolder FindConfigFolder()
{
    std::string dir = EnvOr("SCORVANE_CONFIG_DIR");
    if (dir.empty()) {
        const std::string root = BaseFolder("XDG_CONFIG_HOME", ".config");
        if (!root.empty())
            dir = (fs::path(root) / "Quorvan Software").string();
    }
    return Checked(dir);
}

std::string ConfigFolder()
{
    OwnFolder folder = FindConfigFolder();
    return folder.problem.empty() ? folder.path : std::string();
}

OwnFolder FindDataFolder()
{
    std::string dir = EnvOr("SCORVANE_DATA_DIR");
    if (dir.empty()) {
        const std::string root = BaseFolder("XDG_DATA_HOME", fs::path(".local") / "share");
        if (!root.empty())
            dir = (fs::path(root) / "Quorvan Software" / "Scorvane 6").string();
    }
    OwnFolder folder = Checked(dir);
    if (!folder.problem.empty())
        return folder;
    // Made for the user alone; looked at again once made, in case another
    // user made part of it first. What stopped it being made is the reason
    // it cannot be used (a home folder the user may not write to).
    if (const int error = MakeOwnFolder(folder.path); error != 0) {
        folder.problem = std::strerror(error);
        folder.error = error;
        return folder;
    }
    folder.problem = FolderOpenToOthers(folder.path);
    return folder;
}

std::string DataFolder()
{
    OwnFolder folder = FindDataFolder();
    return folder.problem.empty() ? folder.path : std::string();
}

std::string CacheFolder()
{
    const std::string root = BaseFolder("XDG_CACHE_HOME", ".cache");
    return root.empty() ? std::string() : (fs::path(root) / "Quorvan Software" / "Scorvane 6").string();
}

std::string DocumentsFolder()
{
    const std::string home = HomeFolder();
    if (home.empty())
        return {};
    std::error_code ec;
    if (fs::is_directory(fs::path(home) / "Documents", ec))
        return (fs::path(home) / "Documents").string();
    return home;
}

static fs::path ProgramPath()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

std::string ProgramFolder()
{
    return ProgramPath().parent_path().string();
}

// The source folder a CMake build folder was configured from; empty when
// folder is no build folder.
static fs::path SourceFolderOfBuild(const fs::path& folder)
{
    std::ifstream cache(folder / "CMakeCache.txt");
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    std::string line;
    while (std::getline(cache, line))
        if (line.compare(0, key.size(), key) == 0)
            return fs::path(line.substr(key.size()));
    return {};
}

std::string ResourceFolder()
{
    std::string dir = EnvOr("SCORVANE_RESOURCE_DIR");
    if (!dir.empty())
        return dir;
    const fs::path programFolder = ProgramPath().parent_path();
    const fs::path installed = (programFolder / ".." / "share" / "scorvane").lexically_normal();
    std::error_code ec;
    if (fs::is_directory(installed, ec))
        return installed.string();
    // The program itself sits in the build folder, the test programs one
    // folder below it.
    for (const fs::path& folder : {programFolder, programFolder.parent_path()}) {
        fs::path source = SourceFolderOfBuild(folder);
        if (!source.empty())
            return (source / "resources").string();
    }
    return installed.string();
}

std::string ProgramName()
{
    return ProgramPath().stem().string();
}

} // namespace platform
