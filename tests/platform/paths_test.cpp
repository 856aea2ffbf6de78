#include "platform/paths.h"
#include "support/acting_as.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <pwd.h>
#include <unistd.h>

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

namespace {

// The environment's variable of that name, put back as it was when this
// goes.
class SavedVariable {
public:
    explicit SavedVariable(const char* name) : name_(name)
    {
        const char* value = std::getenv(name);
        had_ = value != nullptr;
        value_ = value ? value : "";
    }
    ~SavedVariable()
    {
        if (had_)
            setenv(name_, value_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string value_;
};

std::string PasswordHome()
{
    const passwd* entry = ::getpwuid(::geteuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

} // namespace

// Without HOME (or with one that is no full path) the home folder is the
// one the password database gives the user, never the temporary folder
// (shared with every user), nor does a missing temporary folder stop the
// program.
TEST(HomeFolder, WithoutHomeItIsTheOneThePasswordDatabaseGives)
{
    const std::string home = PasswordHome();
    ASSERT_FALSE(home.empty());
    SavedVariable savedHome("HOME");
    SavedVariable savedTemporary("TMPDIR");
    SavedVariable savedConfig("SCORVANE_CONFIG_DIR");
    SavedVariable savedXdg("XDG_CONFIG_HOME");
    unsetenv("SCORVANE_CONFIG_DIR");
    unsetenv("XDG_CONFIG_HOME");
    const fs::path shared = fs::temp_directory_path() / "shared-temporary";
    fs::create_directories(shared);
    struct Case {
        const char* what;
        const char* home;   // null: unset
        std::string temporary;
    };
    const Case cases[] = {
        {"unset, temporary folder missing", nullptr, "/nonexistent/temporary"},
        {"unset, temporary folder shared", nullptr, shared.string()},
        {"empty", "", shared.string()},
        {"not a full path", "relative/home", shared.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.home)
            setenv("HOME", c.home, 1);
        else
            unsetenv("HOME");
        setenv("TMPDIR", c.temporary.c_str(), 1);
        std::string config;
        EXPECT_NO_THROW(config = platform::ConfigFolder());
        EXPECT_EQ(config, (fs::path(home) / ".config" / "Quorvan Software").string());
        std::string documents;
        EXPECT_NO_THROW(documents = platform::DocumentsFolder());
        EXPECT_EQ(documents.rfind(home, 0), 0u) << documents;
    }
    fs::remove_all(shared);
}

// The program's own folders are never ones another user could write into:
// the folder itself, a folder above it that is not sticky, and a link on
// the way must keep other users out.
TEST(OwnFolders, AFolderAnotherUserCouldWriteIntoIsRefused)
{
    const bool superuser = ::geteuid() == 0;
    constexpr uid_t Other = 4343;
    const fs::path base = fs::temp_directory_path() / "own-folders";
    fs::remove_all(base);
    fs::create_directories(base);
    fs::permissions(base, fs::perms(0755), fs::perm_options::replace);
    auto folder = [&](const char* name, unsigned mode) {
        const fs::path path = base / name;
        fs::create_directories(path);
        fs::permissions(path, fs::perms(mode), fs::perm_options::replace);
        // The sticky bit is not one std::filesystem sets reliably.
        ::chmod(path.c_str(), mode);
        return path;
    };
    folder("own", 0700);
    folder("open", 0777);
    folder("open/mine", 0700);
    folder("sticky", 01777);
    folder("sticky/mine", 0700);
    folder("their group", 0770);
    folder("my group", 0770);
    folder("theirs", 0700);
    EXPECT_EQ(::chown((base / "my group").c_str(), -1, ::getegid()), 0);
    fs::create_directory_symlink(base / "own", base / "my link");
    fs::create_directory_symlink(base / "open", base / "my link to open");
    fs::create_directory_symlink(base / "own", base / "their link");
    if (superuser) {
        EXPECT_EQ(::chown((base / "their group").c_str(), -1, Other), 0);
        EXPECT_EQ(::chown((base / "theirs").c_str(), Other, -1), 0);
        EXPECT_EQ(::lchown((base / "their link").c_str(), Other, -1), 0);
    }
    struct Case {
        const char* what;
        std::string path;
        std::string refusedFor;   // "": used
        bool onlyAsSuperuser;
    };
    const auto at = [&](const std::string& name) { return (base / name).string(); };
    const Case cases[] = {
        {"the user's own", at("own"), "", false},
        {"not made yet, under the user's own", at("own/not/yet"), "", false},
        {"open to everyone", at("open"), "other users may write to the folder " + at("open"), false},
        {"the user's own in a folder open to everyone", at("open/mine"),
         "other users may write to the folder " + at("open"), false},
        {"a sticky folder open to everyone itself", at("sticky"),
         "other users may write to the folder " + at("sticky"), false},
        {"the user's own in a sticky folder open to everyone", at("sticky/mine"), "", false},
        {"the user's group may write to it", at("my group"), "", false},
        {"another group may write to it", at("their group"),
         "other users may write to the folder " + at("their group"), true},
        {"another user's", at("theirs"), "the folder " + at("theirs") + " belongs to another user", true},
        {"the user's link to the user's own", at("my link"), "", false},
        {"the user's link to a folder open to everyone", at("my link to open"),
         "other users may write to the folder " + at("open"), false},
        {"another user's link to the user's own", at("their link"),
         "the link " + at("their link") + " belongs to another user", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.onlyAsSuperuser && !superuser)
            continue;
        EXPECT_EQ(platform::FolderOpenToOthers(c.path), c.refusedFor);
    }

    // Settings and data folders there are not used, and nothing is made in
    // them.
    SavedVariable savedConfig("SCORVANE_CONFIG_DIR");
    SavedVariable savedData("SCORVANE_DATA_DIR");
    setenv("SCORVANE_CONFIG_DIR", at("open/config").c_str(), 1);
    setenv("SCORVANE_DATA_DIR", at("open/data").c_str(), 1);
    EXPECT_EQ(platform::ConfigFolder(), "");
    EXPECT_EQ(platform::FindConfigFolder().problem, "other users may write to the folder " + at("open"));
    EXPECT_EQ(platform::DataFolder(), "");
    EXPECT_EQ(platform::FindDataFolder().path, at("open/data"));
    EXPECT_FALSE(fs::exists(base / "open" / "data"));
    // A folder the program makes is the user's alone.
    setenv("SCORVANE_DATA_DIR", at("own/made/here").c_str(), 1);
    EXPECT_EQ(platform::DataFolder(), at("own/made/here"));
    EXPECT_EQ(fs::status(base / "own" / "made").permissions(), fs::perms(0700));
    EXPECT_EQ(fs::status(base / "own" / "made" / "here").permissions(), fs::perms(0700));
    fs::remove_all(base);
}

// A data folder that cannot be made (under a home folder the user may not
// write to, or under a file) is not used, and the reason given is what
// stopped it being made, not that it is missing afterwards.
TEST(OwnFolders, ADataFolderThatCannotBeMadeSaysWhatStoppedIt)
{
    const bool superuser = ::geteuid() == 0;
    const fs::path base = fs::temp_directory_path() / "unmade-folders";
    fs::remove_all(base);
    fs::create_directories(base / "home");
    fs::permissions(base, fs::perms(0755), fs::perm_options::replace);
    // The home of a user who may not write to it (the superuser's own,
    // seen by another user, or one marked read-only for a plain user).
    fs::permissions(base / "home", fs::perms(superuser ? 0755 : 0555), fs::perm_options::replace);
    std::ofstream(base / "a file") << "not a folder";
    struct Case {
        const char* what;
        fs::path folder;
        int error;
    };
    const Case cases[] = {
        {"under a home the user may not write to", base / "home" / ".local" / "share" / "Scorvane 6", EACCES},
        {"under a file", base / "a file" / "data", ENOTDIR},
    };
    SavedVariable savedData("SCORVANE_DATA_DIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setenv("SCORVANE_DATA_DIR", c.folder.c_str(), 1);
        platform::OwnFolder found;
        std::string used;
        {
            ActingAs as(ActingAs::Nobody, base);
            if (superuser) {
                ASSERT_TRUE(as.Acting());
            }
            found = platform::FindDataFolder();
            used = platform::DataFolder();
        }
        EXPECT_EQ(found.path, c.folder.string());
        EXPECT_EQ(found.problem, std::strerror(c.error));
        EXPECT_EQ(found.error, c.error);
        EXPECT_EQ(used, "");
        EXPECT_FALSE(fs::exists(c.folder));
    }
    fs::permissions(base / "home", fs::perms(0755), fs::perm_options::replace);
    fs::remove_all(base);
}
