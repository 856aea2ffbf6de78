// A full disk under the program's own folder, as a user meets it: the
// program starts, says that the disk is full (not that the folder cannot be
// written), opens and draws the score, tells once that it goes on without
// Undo, lets every edit through, and tells once that the automatic save
// fails. The full disk is a small file system of its own (tmpfs), filled
// up, which a process may mount in a user and mount namespace of its own
// (unshare); where the system allows no such namespace the test is skipped.

#include "app/main_form.h"
#include "gui/small_score.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/undo_ring.h"
#include "platform/files.h"
#include "support/child_process.h"
#include "window/file_commands.h"
#include "window/gui/file_commands.h"
#include "window/gui/score_window.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const FolderVariable = "SCORVANE_FULL_DISK_TEST_FOLDER";
const char* const ScoreVariable = "SCORVANE_FULL_DISK_TEST_SCORE";
const char* const NoFullDisk = "no full disk can be made here: ";

int Count(const std::vector<std::string>& texts, const std::string& start)
{
    int count = 0;
    for (const std::string& text : texts)
        count += text.rfind(start, 0) == 0;
    return count;
}

// The child's part, in its own namespaces: a small file system mounted on
// the folder (the user's alone, as a data folder is) and filled up, the
// program's data folder on it.
TEST(FullDiskProcess, DISABLED_TheProgramStartsOnAFullDataFolder)
{
    const char* folder = std::getenv(FolderVariable);
    const char* scoreFile = std::getenv(ScoreVariable);
    ASSERT_TRUE(folder && scoreFile);
    if (::mount("tmpfs", folder, "tmpfs", 0, "size=64k,mode=0700") != 0) {
        std::printf("%s%s\n", NoFullDisk, std::strerror(errno));
        GTEST_SKIP();
    }
    {
        const int filler = ::open((std::string(folder) + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(filler, 0);
        const std::vector<char> block(4096, 'x');
        while (::write(filler, block.data(), block.size()) > 0) {
        }
        ASSERT_EQ(errno, ENOSPC);
        ::close(filler);
    }
    setenv("SCORVANE_DATA_DIR", folder, 1);
    ASSERT_EQ(platform::FolderWriteError(folder), ENOSPC);

    RecordingMessageBoxes boxes;
    TMainForm frame;
    frame.SetCommandLine({scoreFile});
    frame.FormActivate();
    EXPECT_FALSE(frame.Settings().FolderNotWritable);
    const std::vector<std::string> atStart = boxes.texts(MessageKind::Warning);
    EXPECT_EQ(Count(atStart, "The disk that holds this program's own folder is full:\n" + std::string(folder)), 1);
    EXPECT_EQ(Count(atStart, "The program's own folder, "), 0);

    // The score opens and its page is drawn; Undo goes, told once.
    TMDIChild* window = frame.findChild<TMDIChild*>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->LoadSucceeded(); }, 60000));
    EXPECT_EQ(Count(boxes.texts(MessageKind::Warning), "Cannot write the undo file: No space left on device."), 1);
    EXPECT_EQ(UndoDepth, 0);
    EXPECT_TRUE(boxes.texts(MessageKind::Error).empty());

    // Edits go through without a word.
    Score& score = window->EditedScore();
    const int objects = score.Stave(1).nobj;
    for (int edit = 0; edit < 2; ++edit) {
        EditTransaction transaction(score, window->Session(), UndoScope::Stave(1));
        --score.Stave(1).nobj;
        transaction.Changed(1);
    }
    EXPECT_EQ(score.Stave(1).nobj, objects - 2);
    EXPECT_TRUE(window->Modified());

    // The automatic save fails, told once.
    boxes.clear();
    frame.Settings().AutoBackupOn = true;
    for (int tick = 0; tick < 2; ++tick)
        BackupTimerOf(window)->timerbackupTimer();
    const std::vector<std::string> told = boxes.texts(MessageKind::Warning);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("No space left on device"), std::string::npos) << told[0];
    EXPECT_EQ(told[0].rfind("The automatic save did not work:", 0), 0u) << told[0];
    EXPECT_TRUE(boxes.texts(MessageKind::Error).empty());
    window->SetModified(false);
}

TEST(FullDataFolder, IsToldAsAFullDiskAndTheProgramGoesOn)
{
    const char* unshare = "/usr/bin/unshare";
    if (::access(unshare, X_OK) != 0)
        GTEST_SKIP() << unshare << " is not there";
    const fs::path folder = fs::path(std::getenv("SCORVANE_DATA_DIR")) / "full-data-folder";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder / "data");
    const fs::path scoreFile = folder / "tune.scv";
    {
        Score score;
        EditSession session;
        small_score::Build(score, session, 2);
        ASSERT_TRUE(small_score::Write(score, session, scoreFile.string()));
    }
    std::vector<std::string> argv = {unshare, "--user", "--map-root-user", "--mount"};
    for (const std::string& arg : OwnTest("FullDiskProcess.DISABLED_TheProgramStartsOnAFullDataFolder"))
        argv.push_back(arg);
    ChildProcess program(argv, {std::string(FolderVariable) + "=" + (folder / "data").string(),
                                std::string(ScoreVariable) + "=" + scoreFile.string()});
    const int status = program.Wait(std::chrono::seconds(120));
    fs::remove_all(folder, ec);
    const std::string& output = program.Output();
    if (output.find(NoFullDisk) != std::string::npos || output.rfind("unshare:", 0) == 0)
        GTEST_SKIP() << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << EndOf(status) << "\n" << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

} // namespace
