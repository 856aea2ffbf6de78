#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TEST(ResourceFolder, RunFromTheBuildFolderItIsTheSourceTreesResources)
{
    unsetenv("SCORVANE_RESOURCE_DIR");
    const fs::path folder = platform::ResourceFolder();
    EXPECT_EQ(folder.filename(), "resources");
    // The source tree: the folder beside it holds the project.
    EXPECT_TRUE(fs::exists(folder.parent_path() / "CMakeLists.txt")) << folder;
    EXPECT_TRUE(fs::exists(folder.parent_path() / "platform" / "paths.h")) << folder;
}

TEST(ResourceFolder, TheEnvironmentNamesAnother)
{
    setenv("SCORVANE_RESOURCE_DIR", "/opt/scorvane-resources", 1);
    EXPECT_EQ(platform::ResourceFolder(), "/opt/scorvane-resources");
    unsetenv("SCORVANE_RESOURCE_DIR");
}

// Scores are looked for first in ~/Documents, or the home folder without one.
TEST(DocumentsFolder, TheHomeFoldersDocumentsOrTheHomeFolder)
{
    const char* before = std::getenv("HOME");
    const std::string saved = before ? before : "";
    const fs::path home = fs::temp_directory_path() / "documents_folder_test";
    fs::remove_all(home);
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(platform::DocumentsFolder(), home.string());
    fs::create_directories(home / "Documents");
    EXPECT_EQ(platform::DocumentsFolder(), (home / "Documents").string());
    if (before)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
    fs::remove_all(home);
}

// The scan import's working files go to the per-user cache, never beside
// the program.
TEST(CacheFolder, UnderXdgCacheHomeOrTheHomeFoldersCache)
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const std::string savedCache = cache ? cache : "";
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    setenv("XDG_CACHE_HOME", "/var/tmp/some cache", 1);
    EXPECT_EQ(platform::CacheFolder(), "/var/tmp/some cache/Quorvan Software/Scorvane 6");
    unsetenv("XDG_CACHE_HOME");
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(platform::CacheFolder(), "/home/someone/.cache/Quorvan Software/Scorvane 6");
    if (home)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
    if (cache)
        setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
}
