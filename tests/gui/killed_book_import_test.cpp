// A whole tune book imported by scvtool (abc-import --all), killed at random
// moments as a user or the system ends it: each tune's score file appears
// only whole, as the program saves a score, so a kill leaves the tunes
// finished before it and none half made under its name; what a killed
// import had written for itself goes with the next import into the folder.
#include "files/binary_format.h"
#include "files/score_reader.h"
#include "model/frame_settings.h"
#include "model/score.h"
#include "platform/paths.h"
#include "support/child_process.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Book()
{
    return (fs::path(platform::ResourceFolder()).parent_path() / "tests" / "data" / "session_tunes.abc").string();
}

std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(KilledBookImport, LeavesTheTunesFinishedBeforeTheKillAndNoneHalfMade)
{
    const fs::path root = fs::path(platform::DataFolder()) / "killed-book-import";
    fs::remove_all(root);
    fs::create_directories(root / "whole");
    const ProgramRun whole = RunProgram({SCVTOOL_PATH, "abc-import", Book(), "--all", (root / "whole").string()});
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    const std::vector<std::string> tunes = Entries(root / "whole");
    ASSERT_GT(tunes.size(), 5u);

    // How long a whole import takes here, from its start to its end.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunProgram({SCVTOOL_PATH, "abc-import", Book(), "--all", (root / "whole").string()}).exitCode, 0);
    const long long spreadMicros = std::max<long long>(
        1000, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());

    std::mt19937 random(2024);
    std::uniform_int_distribution<long long> delay(0, spreadMicros);
    int finished = 0;
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const fs::path folder = root / std::to_string(trial);
        fs::create_directories(folder);
        ChildProcess import({SCVTOOL_PATH, "abc-import", Book(), "--all", folder.string()}, {});
        ASSERT_GT(import.Pid(), 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(import.Pid(), SIGKILL);
        import.Wait(std::chrono::seconds(30));

        // Every tune's file there is a score the program wrote, whole; a
        // file of the importer's own is hidden, and no tune is named twice.
        for (const std::string& name : Entries(folder)) {
            if (name.starts_with("."))
                continue;
            ASSERT_TRUE(std::find(tunes.begin(), tunes.end(), name) != tunes.end()) << name;
            const std::string path = (folder / name).string();
            ASSERT_TRUE(FileKindIsText(ScoreFileKind(path, false))) << name << " is not a whole score";
            Score score;
            const ScoreReadResult read = ReadScoreFile(path, score, FrameSettings{});
            EXPECT_FALSE(read.damaged) << name;
            ++finished;
        }
        // The next import into the folder finishes the book and leaves
        // nothing of the killed one's behind.
        if (trial % 10 == 9) {
            for (const std::string& name : Entries(folder))
                if (!name.starts_with("."))
                    fs::remove(folder / name);
            ASSERT_EQ(RunProgram({SCVTOOL_PATH, "abc-import", Book(), "--all", folder.string()}).exitCode, 0);
            EXPECT_EQ(Entries(folder), tunes);
        }
    }
    std::printf("killed book imports: 30 trials over %lld us, %d tunes finished\n", spreadMicros, finished);
    fs::remove_all(root);
}

} // namespace
