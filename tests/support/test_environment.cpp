#include "support/test_environment.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

static std::string g_root;

TestEnvironment::TestEnvironment()
{
    std::string pattern = (fs::temp_directory_path() / "scorvane-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    g_root = pattern;
    fs::create_directories(fs::path(g_root) / "config");
    fs::create_directories(fs::path(g_root) / "data");
    setenv("SCORVANE_CONFIG_DIR", (fs::path(g_root) / "config").c_str(), 1);
    setenv("SCORVANE_DATA_DIR", (fs::path(g_root) / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (fs::path(g_root) / "cache").c_str(), 1);
    // A runtime folder of its own (only its owner may use one), where the
    // program keeps its temporary files.
    const fs::path runtime = fs::path(g_root) / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // A temporary folder of its own, so that tests running side by side never
    // see each other's temporary files.
    fs::create_directories(fs::path(g_root) / "tmp");
    setenv("TMPDIR", (fs::path(g_root) / "tmp").c_str(), 1);
}

TestEnvironment::~TestEnvironment()
{
    std::error_code ec;
    fs::remove_all(g_root, ec);
}
