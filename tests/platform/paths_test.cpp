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
