#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

static std::string EnvOr(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

static fs::path HomeFolder()
{
    std::string home = EnvOr("HOME");
    return home.empty() ? fs::temp_directory_path() : fs::path(home);
}

std::string ConfigFolder()
{
    std::string dir = EnvOr("SCORVANE_CONFIG_DIR");
    if (!dir.empty())
        return dir;
    std::string base = EnvOr("XDG_CONFIG_HOME");
    fs::path root = base.empty() ? HomeFolder() / ".config" : fs::path(base);
    return (root / "Quorvan Software").string();
}

std::string DataFolder()
{
    std::string dir = EnvOr("SCORVANE_DATA_DIR");
    if (dir.empty()) {
        std::string base = EnvOr("XDG_DATA_HOME");
        fs::path root = base.empty() ? HomeFolder() / ".local" / "share" : fs::path(base);
        dir = (root / "Quorvan Software" / "Scorvane 6").string();
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

std::string CacheFolder()
{
    std::string base = EnvOr("XDG_CACHE_HOME");
    fs::path root = base.empty() ? HomeFolder() / ".cache" : fs::path(base);
    return (root / "Quorvan Software" / "Scorvane 6").string();
}

std::string DocumentsFolder()
{
    const fs::path home = HomeFolder();
    std::error_code ec;
    if (fs::is_directory(home / "Documents", ec))
        return (home / "Documents").string();
    return home.string();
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
