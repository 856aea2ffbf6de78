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
