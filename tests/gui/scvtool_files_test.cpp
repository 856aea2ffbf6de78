// What scvtool writes, run as a user runs it: into folders shared with
// other users.
#include "platform/paths.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string TestScore(const std::string& name)
{
    return (fs::path(platform::ResourceFolder()).parent_path() / "tests" / "data" / name).string();
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ScvtoolFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = platform::DataFolder() + "/scvtool-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

// Every file scvtool writes for the user (a score, its parts, a PDF, an ABC
// tune, a MIDI file, a picture) is refused, naming it, where its name is a link that
// another user left in a folder open to everyone (as /tmp): the file the
// link leads to is neither replaced nor made.
TEST_F(ScvtoolFilesTest, NoWriterFollowsALinkAnotherUserPlantedInASharedFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "links owned by another user can be made here only by the superuser";
    constexpr uid_t Other = 4343;
    const fs::path shared = dir_ / "shared";
    const fs::path victim = dir_ / "victim";
    fs::create_directories(shared);
    fs::create_directories(victim);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string score = TestScore("systems.scv");
    struct Case {
        const char* name;                // what the command writes in the shared folder
        std::vector<std::string> args;   // OUT stands for where it writes
    };
    const Case cases[] = {
        {"song.scv", {"save", score, "OUT"}},
        {"song.mid", {"midi", score, "OUT"}},
        {"song.abc", {"abc-export", score, "OUT"}},
        {"song.pdf", {"print", score, "OUT"}},
        {"song.png", {"render", score, "1", "OUT"}},
        {"systems (Stave 1).SCV", {"parts", score, shared.string()}},
    };
    for (const Case& c : cases) {
        for (const bool dangling : {false, true}) {
            SCOPED_TRACE(c.args[0] + (dangling ? ", a dangling link" : ", a link to a file"));
            const fs::path link = shared / c.name;
            const fs::path target = victim / (c.args[0] + (dangling ? ".made" : ".txt"));
            if (!dangling)
                std::ofstream(target) << "the victim's notes";
            fs::create_symlink(target, link);
            ASSERT_EQ(::lchown(link.c_str(), Other, Other), 0);
            std::vector<std::string> argv = {SCVTOOL_PATH};
            for (const std::string& a : c.args)
                argv.push_back(a == "OUT" ? link.string() : a);
            const ProgramRun run = RunProgram(argv);
            EXPECT_NE(run.exitCode, 0) << run.output;
            EXPECT_NE(run.output.find(link.string()), std::string::npos) << run.output;
            if (dangling)
                EXPECT_FALSE(fs::exists(target));
            else
                EXPECT_EQ(Read(target), "the victim's notes");
            EXPECT_TRUE(fs::is_symlink(link));
            fs::remove(link);
            fs::remove(target);
        }
    }
}

} // namespace
