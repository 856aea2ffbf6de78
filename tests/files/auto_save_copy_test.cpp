// The automatic copies of score windows: each window's copy has names of
// its own, its lock file records the score it holds, and only the copies
// that no running program holds are found for recovery, the newest first.

#include "files/auto_save_copy.h"

#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class AutoSaveCopies : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::path(std::getenv("SCORVANE_DATA_DIR")) / "auto_save_copies";
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A copy of the score of that name, written with the text and made
    // `minutesAgo` minutes ago, still held.
    AutoSaveCopy Written(const SeenFile& score, const std::string& text, int minutesAgo = 0)
    {
        AutoSaveCopy copy;
        std::string error;
        const std::string name = copy.Prepare(folder_.string(), score, error);
        EXPECT_FALSE(name.empty()) << error;
        std::ofstream(name) << text;
        copy.Written();
        fs::last_write_time(name, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
        return copy;
    }

    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
};

TEST_F(AutoSaveCopies, EachWindowsCopyHasNamesOfItsOwnAndRecordsItsScore)
{
    AutoSaveCopy first = Written({"/music/a.scv", {}}, "first");
    AutoSaveCopy second = Written({"/music/a.scv", {}}, "second");
    ASSERT_NE(first.FileName(), second.FileName());
    const std::string stem = std::to_string(::getpid()) + "-";
    for (const AutoSaveCopy* copy : {&first, &second}) {
        const fs::path name = copy->FileName();
        EXPECT_EQ(name.parent_path(), folder_);
        EXPECT_EQ(name.filename().string().rfind(stem, 0), 0u) << name;
        EXPECT_TRUE(name.string().ends_with(".AutoSave.SCV")) << name;
        EXPECT_TRUE(copy->Exists());
    }
    // Each lock file sits beside its copy, for the user alone.
    EXPECT_EQ(Files().size(), 4u);
    for (const std::string& name : Files())
        if (name.ends_with(".lock")) {
            EXPECT_EQ(fs::status(folder_ / name).permissions(), fs::perms(0600)) << name;
        }

    // Removing one leaves the other whole.
    first.Remove();
    EXPECT_FALSE(first.Exists());
    EXPECT_EQ(Files().size(), 2u);
    std::ifstream kept(second.FileName());
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "second");
}

TEST_F(AutoSaveCopies, OnlyCopiesNoProgramHoldsAreFoundTheNewestFirstWithTheirRecords)
{
    platform::FileVersion seen;
    seen.exists = true;
    seen.device = 2049;
    seen.inode = 1234567;
    seen.size = 4321;
    seen.changedSeconds = 1796712720;
    seen.changedNanoseconds = 999;
    struct Case {
        const char* what;
        SeenFile score;
        int minutesAgo;
    };
    const Case cases[] = {
        {"a named score", {"/home/me/Hymn.scv", seen}, 30},
        {"no name", {"", {}}, 20},
        {"a name with a line break and other bytes", {"/tmp/two\nlines \xE9 [x].scv", {}}, 10},
    };
    for (const Case& c : cases)
        Written(c.score, c.what, c.minutesAgo).Release();
    AutoSaveCopy live = Written({"/home/me/Live.scv", {}}, "live", 0);

    std::vector<AutoSaveCopy> found = AutoSaveCopy::Abandoned(folder_.string());
    ASSERT_EQ(found.size(), 3u);
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Case& c = cases[2 - i];
        SCOPED_TRACE(c.what);
        EXPECT_EQ(found[i].Score().name, c.score.name);
        EXPECT_EQ(found[i].Score().version, c.score.version);
        EXPECT_TRUE(found[i].Exists());
        std::ifstream in(found[i].FileName());
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, c.what);
    }

    // While this caller holds them, another start finds none of them.
    EXPECT_TRUE(AutoSaveCopy::Abandoned(folder_.string()).empty());
    // Let go, they are found again; the live one never.
    found.clear();
    EXPECT_EQ(AutoSaveCopy::Abandoned(folder_.string()).size(), 3u);
    live.Release();
    EXPECT_EQ(AutoSaveCopy::Abandoned(folder_.string()).size(), 4u);
}

TEST_F(AutoSaveCopies, LeftoversWithoutTheirPartner)
{
    // A lock file whose copy was never written (or already removed) goes.
    AutoSaveCopy unwritten;
    std::string error;
    const std::string name = unwritten.Prepare(folder_.string(), {"/a.scv", {}}, error);
    ASSERT_FALSE(name.empty()) << error;
    EXPECT_FALSE(unwritten.Exists());
    unwritten.Release();
    ASSERT_EQ(Files().size(), 1u);
    EXPECT_TRUE(AutoSaveCopy::Abandoned(folder_.string()).empty());
    EXPECT_TRUE(Files().empty());

    // A copy without its lock file is left alone.
    std::ofstream(folder_ / "123-abcdef.AutoSave.SCV") << "copy";
    EXPECT_TRUE(AutoSaveCopy::Abandoned(folder_.string()).empty());
    EXPECT_EQ(Files(), std::vector<std::string>{"123-abcdef.AutoSave.SCV"});
}

TEST_F(AutoSaveCopies, NoCopyWithoutALockFile)
{
    AutoSaveCopy copy;
    std::string error;
    const fs::path nowhere = folder_ / "missing";
    EXPECT_EQ(copy.Prepare(nowhere.string(), {"/a.scv", {}}, error), "");
    EXPECT_NE(error.find(nowhere.string()), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_FALSE(copy.Exists());
    EXPECT_EQ(copy.FileName(), "");
}

} // namespace
