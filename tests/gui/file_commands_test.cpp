/*
 * Drives a score window's file work: choosing a range of systems to save, the save and merge
 * commands, saving on close, and the timed automatic copy. The window tests open a score written
 * to the test folder, wait until loading has ended, then run commands by name or call the timer's
 * tick directly. Message-box answers are queued and file dialogs are replaced through
 * SetFileCommandDialogs, both before the action that asks, since it asks while it runs.
 */
#include "gui/score_window_fixture.h"

#include "dialogs/choose_part_dialog.h"
#include "files/save_score.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "platform/paths.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "window/edit_state.h"
#include "window/gui/score_window.h"
#include "window/gui/file_commands.h"
#include "window/gui/score_commands.h"
#include "model/score_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(SavePartDialog, SystemsAndTheirStaves)
{
    RecordingMessageBoxes boxes;
    Score score;
    EditSession session;
    // Five systems of 1, 2, 3, 1 and 2 staves; the current stave is in the
    // third.
    for (int s = 1; s <= 9; ++s)
        AllocateStave(score, s).lines = 5;
    score.NStaves = 9;
    // A stave with join set belongs with the next one, so joins on 2, 4, 5 and 8 give the systems
    // 1, 2-3, 4-6, 7 and 8-9. Stave 5 therefore lies in system 3.
    for (int s : {2, 4, 5, 8})
        score.Stave(s).join = 1;
    session.CurStave = 5;

    Tchooseform dialog(score, session);
    EXPECT_EQ(dialog.windowTitle(), "Save Part of Score");
    dialog.FormActivate();
    EXPECT_EQ(dialog.startSpin()->value(), 3);
    EXPECT_EQ(dialog.endSpin()->value(), 3);
    EXPECT_EQ(dialog.startSpin()->maximum(), 5);
    EXPECT_EQ(dialog.endSpin()->maximum(), 5);
    // The start box gives the first stave of the start system and the end box the last stave of
    // the end system, so system 3 alone reads 4 and 6.
    EXPECT_EQ(dialog.startStaveEdit()->text(), "4");
    EXPECT_EQ(dialog.endStaveEdit()->text(), "6");
    EXPECT_TRUE(dialog.startStaveEdit()->isReadOnly());

    // Raising the start pushes the end along.
    dialog.startSpin()->setValue(4);
    EXPECT_EQ(dialog.endSpin()->value(), 4);
    EXPECT_EQ(dialog.startStaveEdit()->text(), "7");
    EXPECT_EQ(dialog.endStaveEdit()->text(), "7");
    dialog.endSpin()->setValue(5);
    EXPECT_EQ(dialog.endStaveEdit()->text(), "9");

    // An end before the start is taken by the spin box but refused by OK.
    dialog.endSpin()->setValue(2);
    EXPECT_EQ(dialog.endSpin()->value(), 2);
    dialog.okButton()->click();
    // 0 is also a new dialog's result, so this shows that OK did not accept the range 4 to 2.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(boxes.texts(MessageKind::Error),
              std::vector<std::string>{"Start system number must not be greater than end system number."});

    dialog.endSpin()->setValue(5);
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.StartSystem(), 4);
    EXPECT_EQ(dialog.EndSystem(), 5);
}

class FileCommandsWindow : public ScoreWindowFileTest {
protected:
    FileCommandsWindow() : ScoreWindowFileTest("file_commands_window_test", 2) {}

    void TearDown() override
    {
        // A modified score asks on closing whether to save it. Clearing the mark first lets a
        // window left over from a test go without that question.
        if (window_)
            window_->SetModified(false);
        ScoreWindowFileTest::TearDown();
        // The dialog functions set by the tests capture local variables by reference, so they must
        // not outlive the test.
        SetFileCommandDialogs({}, {});
    }

    TMDIChild* OpenLoaded(const std::string& file)
    {
        window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
        // The window may go away instead of finishing its load, so the wait ends on either.
        // Callers get null in the first case and must check; a finished load can still have
        // failed, which LoadSucceeded tells.
        EXPECT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        return window_.data();
    }
};

TEST_F(FileCommandsWindow, TheFileMenuSavesAndMerges)
{
    const std::string file = WriteScore("tune.scv");
    const std::string other = WriteScore("other.scv", 1);
    TMDIChild* window = OpenLoaded(file);
    ASSERT_TRUE(window && window->LoadSucceeded());
    ScoreCommands& commands = window->Commands();

    struct Expected {
        const char* name;
        const char* caption;
        const char* shortcut;
        const char* menu;
    };
    const Expected expected[] = {
        {"FileSaveItem", "&Save", "Ctrl+S", "&File"},
        {"acSave", "&Save", "", ""},
        {"FileSaveAsItem", "Save &As...", "", "&File"},
        {"Savepartofscore", "Save part of sco&re...", "", "&File"},
        {"SaveasTemplate", "Save as &Template", "", "&File"},
        {"MergeFileAfter", "&Merge File After this stave...", "", "&File"},
        {"MergeFileBefore", "Merge File &Before this stave...", "", "&File"},
        {"miMergeFileatEnd", "Merge File at End of this score", "", "&File"},
    };
    for (const Expected& e : expected) {
        const ScoreCommand* command = commands.Find(e.name);
        ASSERT_NE(command, nullptr) << e.name;
        EXPECT_EQ(command->caption, e.caption);
        EXPECT_EQ(command->shortcut, e.shortcut);
        EXPECT_EQ(command->menu, e.menu);
    }
    EXPECT_EQ(commands.Find("acSave")->hint, "Save score to disk");
    EXPECT_EQ(commands.Action("FileSaveItem")->shortcut(), QKeySequence("Ctrl+S"));

    // Save by the menu: the named score is written and no longer modified.
    window->SetModified(true);
    ASSERT_TRUE(commands.Run("FileSaveItem"));
    EXPECT_FALSE(window->Modified());
    EXPECT_EQ(window->Files()->Caption(), file);

    // Merge at the end through the open dialog.
    std::string askedFolder = "none";
    // Returning true stands for the user accepting the dialog with the file in chosen. If the
    // dialog were never asked for, askedFolder would still hold "none".
    SetFileCommandDialogs({}, [&](QWidget*, const std::string& folder, std::string& chosen) {
        askedFolder = folder;
        chosen = other;
        return true;
    });
    const int staves = window->EditedScore().NStaves;
    ASSERT_TRUE(commands.Run("miMergeFileatEnd"));
    EXPECT_EQ(window->EditedScore().NStaves, staves + 2);
    EXPECT_TRUE(window->Modified());
    EXPECT_EQ(askedFolder, fs::path(file).parent_path().string());
    // rfind from position 0 can match only at the start, so this compares the beginning of the
    // message and leaves the page total open.
    EXPECT_EQ(boxes_.texts(MessageKind::Information).back().rfind("File  merged. Current page total is", 0), 0u);
}

TEST_F(FileCommandsWindow, CloseWithSaveWritesTheScore)
{
    const std::string file = WriteScore("close.scv");
    TMDIChild* window = OpenLoaded(file);
    ASSERT_TRUE(window);
    // With the file gone, its presence at the end can only come from the save made on closing.
    fs::remove(file);
    window->SetModified(true);
    boxes_.Answer(mrYes);
    window->close();
    EXPECT_TRUE(WaitFor([this] { return window_.isNull(); }));
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(FileCommandsWindow, TheBackupTimerSavesAutomatically)
{
    // The settings go in before the window opens, as its timer must already be running with them
    // when loading ends. An interval of 7 minutes is 7 * 60000 = 420000 ms.
    settings_.AutoBackupOn = true;
    settings_.BackupInterval = 7;
    const std::string file = WriteScore("auto.scv");
    TMDIChild* window = OpenLoaded(file);
    ASSERT_TRUE(window);
    TBackupTimer* timer = BackupTimerOf(window);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 7 * 60000);

    // A tick while a command is changing the score puts the save off by
    // 5 seconds.
    window->SetModified(true);
    {
        // The open transaction is what the tick sees as a command at work. The tick writes no copy
        // and shortens the interval from 420000 to 5000 ms; Cancel then ends the transaction so
        // that a later tick can save.
        EditTransaction edit(window->EditedScore(), window->Session(), UndoScope::None());
        timer->timerbackupTimer();
        EXPECT_EQ(timer->interval(), 5000);
        EXPECT_FALSE(window->Files()->AutomaticCopy().Exists());
        edit.Cancel();
    }

    // Nowhere to write: the tick does nothing.
    FrameSettings& settings = window->ChangeSettings();
    settings.FolderNotWritable = true;
    timer->timerbackupTimer();
    EXPECT_FALSE(window->Files()->AutomaticCopy().Exists());
    settings.FolderNotWritable = false;

    // With no transaction open and the folder writable, the tick writes the copy and restores the
    // 420000 ms interval. The copy is not a save of the score, which stays modified and keeps its
    // file name.
    timer->timerbackupTimer();
    EXPECT_TRUE(window->Files()->AutomaticCopy().Exists());
    EXPECT_EQ(timer->interval(), 7 * 60000);
    EXPECT_TRUE(window->Modified());
    EXPECT_EQ(window->EditedScore().ScoreFileName, file);

    settings.AutoBackupOn = false;
    timer->ApplySettings();
    EXPECT_FALSE(timer->isActive());
}

} // namespace

// A refused merge must leave nothing behind that spoils the next one, so each case tries a bad
// file and then a good one in the same window.
TEST_F(FileCommandsWindow, AMergeRightAfterARefusedOneMerges)
{
    const std::string file = WriteScore("tune.scv");
    const std::string other = WriteScore("other.scv", 1);
    const std::string large = (folder_ / "large.scv").string();
    {
        Score score;
        EditSession session;
        small_score::Build(score, session, 1, 0.4);
        ASSERT_TRUE(small_score::Write(score, session, large));
    }
    const std::string text = (folder_ / "notes.txt").string();
    std::ofstream(text) << "not a score\n";
    TMDIChild* window = OpenLoaded(file);
    ASSERT_TRUE(window && window->LoadSucceeded());
    // A folder other than the score's, so the last check can tell which of the two the dialog was
    // given.
    LastSaveFolder = "/";

    std::string answer;
    std::vector<std::string> folders;
    SetFileCommandDialogs({}, [&](QWidget*, const std::string& folder, std::string& chosen) {
        folders.push_back(folder);
        chosen = answer;
        return true;
    });
    struct Case {
        const char* what;
        std::string refused;
        std::string error;   // the refusal names the file
    };
    const Case cases[] = {
        {"not a score file", text,
         "Cannot merge " + text + " which is not a normal file (eg a NoteWorthy file).\n"
         "First translate the file to be merged by loading it and resaving it."},
        {"layout refused", large, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read afresh for each case, because the good merge of the case before has already added
        // two staves.
        const int staves = window->EditedScore().NStaves;
        answer = c.refused;
        boxes_.clear();
        boxes_.Answer(mrNo);
        // Run returns true even when the merge is refused, so only the unchanged stave count and
        // the messages show the refusal.
        ASSERT_TRUE(window->Commands().Run("miMergeFileatEnd"));
        EXPECT_EQ(window->EditedScore().NStaves, staves);
        if (!c.error.empty()) {
            EXPECT_EQ(boxes_.texts(MessageKind::Error), std::vector<std::string>{c.error});
        }
        answer = other;
        boxes_.clear();
        ASSERT_TRUE(window->Commands().Run("miMergeFileatEnd"));
        EXPECT_EQ(window->EditedScore().NStaves, staves + 2);
        EXPECT_EQ(boxes_.texts(MessageKind::Information).back().rfind("File  merged.", 0), 0u);
    }
    // The dialog opens in the score's folder, not where something was last
    // saved.
    EXPECT_EQ(folders, std::vector<std::string>(4, folder_.string()));
}
