/*
 * Tests the dialog that searches a folder tree of score files for a text. Each test starts from
 * four small scores written to a fresh folder, and those that search point the dialog at that tree
 * through ChooseTree and read the hits from its list and labels. bbFindClick asks a question
 * before it searches, so an answer is queued first; RunSearch goes straight to the search.
 */
#include "dialogs/find_in_files_dialog.h"

#include "gui/small_score.h"
#include "model/object_kinds.h"
#include "model/recording_boxes.h"
#include "platform/gui_hooks.h"
#include "platform/paths.h"
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// No scores' folder chosen: the search starts in the home folder.
const std::string NoScoreFolder;

class FindInFilesDialogTest : public testing::Test {
protected:
    // tree/ one.scv and TWO.SCV hold "Allegro", three.scv "Andante";
    // tree/inner/ four.scv holds "allegro".
    void SetUp() override
    {
        folder_ = fs::path(platform::DataFolder()) / "find_in_files_dialog";
        std::error_code ec;
        // Clears what an interrupted run may have left. With an error_code the call reports a
        // failure there instead of throwing.
        fs::remove_all(folder_, ec);
        fs::create_directories(folder_ / "tree" / "inner");
        Write("tree/one.scv", "Allegro");
        Write("tree/TWO.SCV", "Allegro");
        Write("tree/three.scv", "Andante");
        Write("tree/inner/four.scv", "allegro");
    }
    void TearDown() override
    {
        // The Stop test's hook refers to a dialog local to that test, so it must be gone before
        // anything else runs events.
        platform::SetGuiHooks({});
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    void Write(const char* name, const char* text)
    {
        Score score;
        EditSession session;
        small_score::Build(score, session, 1);
        SetTextOf(small_score::Append(score, 1, otPageText, 300), text);
        // ASSERT leaves only this helper, so SetUp goes on to the next file, but the failure is
        // recorded.
        ASSERT_TRUE(small_score::Write(score, session, (folder_ / name).string()));
    }
    std::string Path(const char* name) const { return (folder_ / name).string(); }

    // The one disk holding the tree chosen, the tree the place to search.
    void ChooseTree(TFormfind2& find)
    {
        const std::vector<std::string> mounts = find.DriveMountPoints();
        const auto it = std::find(mounts.begin(), mounts.end(), platform::MountPointOf(folder_.string()));
        ASSERT_NE(it, mounts.end()) << "the test folder's disk is not listed";
        // The position in the mount list serves as the drive's index: a match at the third entry
        // gives 2.
        find.SelectDrives({int(it - mounts.begin())});
        EXPECT_EQ(find.label("labwhere")->text(), "Search in:");
        find.SetSearchLocation(Path("tree"));
    }
    static std::vector<std::string> Listed(const TFormfind2& find)
    {
        std::vector<std::string> files;
        for (int row = 0; row < find.filesFound()->count(); ++row)
            files.push_back(find.filesFound()->item(row)->text().toStdString());
        return files;
    }

    fs::path folder_;
    RecordingMessageBoxes boxes_;
};

TEST_F(FindInFilesDialogTest, SearchNowIsEnabledOnlyWithATextWhileIdle)
{
    TFormfind2 find(NoScoreFolder);
    QPushButton* search = find.button("bbFind");
    EXPECT_FALSE(search->isEnabled());
    EXPECT_FALSE(find.button("bbStop")->isEnabled());
    EXPECT_FALSE(find.button("bbLoad")->isEnabled());
    find.edText()->setText("Allegro");
    EXPECT_TRUE(search->isEnabled());
    // SetStopped(false) puts the dialog in its searching state, where Search gives way to Stop
    // even though a text is present.
    find.SetStopped(false);
    EXPECT_FALSE(search->isEnabled());
    EXPECT_TRUE(find.button("bbStop")->isEnabled());
    find.SetStopped(true);
    find.edText()->clear();
    EXPECT_FALSE(search->isEnabled());
    EXPECT_EQ(find.edText()->maxLength(), 12);
}

TEST_F(FindInFilesDialogTest, TheFoldersFilesComeFirstThenItsSubfoldersAndTheTotal)
{
    TFormfind2 find(NoScoreFolder);
    ChooseTree(find);
    find.edText()->setText("allegro");
    boxes_.Answer(mrYes);
    find.bbFindClick();
    EXPECT_EQ(boxes_.texts(MessageKind::Question).size(), 1u);
    EXPECT_NE(boxes_.texts().front().find("for the text \"allegro\"."), std::string::npos) << boxes_.texts().front();
    // The search ignores case here and takes .SCV as well as .scv. In the folder itself TWO.SCV
    // precedes one.scv, as 'T' (84) is below 'o' (111), and only then comes the subfolder's file.
    EXPECT_EQ(Listed(find), (std::vector<std::string>{Path("tree/TWO.SCV"), Path("tree/one.scv"),
                                                      Path("tree/inner/four.scv")}));
    EXPECT_EQ(find.label("Labtotal")->text(), "3");
    EXPECT_EQ(find.label("Labfinished")->text(), "Search complete");
    EXPECT_TRUE(find.Stopped());
    EXPECT_TRUE(find.lookingIn()->text().isEmpty());

    boxes_.clear();
    find.cbCase()->setChecked(true);
    boxes_.Answer(mrYes);
    find.bbFindClick();
    EXPECT_NE(boxes_.texts().front().find("\"allegro\" (case sensitive)."), std::string::npos);
    EXPECT_EQ(Listed(find), std::vector<std::string>{Path("tree/inner/four.scv")});
}

TEST_F(FindInFilesDialogTest, NoToTheQuestionSearchesNothingAndNoHitSaysSo)
{
    TFormfind2 find(NoScoreFolder);
    ChooseTree(find);
    find.edText()->setText("Presto");
    boxes_.Answer(mrNo);
    find.bbFindClick();
    // After No the question is the only message and no finishing text appears, which tells a
    // declined search from one without hits.
    EXPECT_EQ(boxes_.messages().size(), 1u);
    EXPECT_TRUE(find.label("Labfinished")->text().isEmpty());

    boxes_.Answer(mrYes);
    find.bbFindClick();
    EXPECT_EQ(boxes_.texts(MessageKind::Information), std::vector<std::string>{"No matching files found."});
    EXPECT_EQ(find.label("Labtotal")->text(), "0");
}

TEST_F(FindInFilesDialogTest, StopKeepsTheHitsSoFarAndSaysAborted)
{
    TFormfind2 find(NoScoreFolder);
    ChooseTree(find);
    find.edText()->setText("Allegro");
    // The user presses Stop while the first file's events run.
    platform::GuiHooks hooks;
    // The search runs this hook as it goes, so Stop is pressed at its first call. TWO.SCV, the
    // first hit, is still listed, and the two later matches are not.
    hooks.processEvents = [&find] {
        find.button("bbStop")->click();
        return true;
    };
    platform::SetGuiHooks(hooks);
    boxes_.Answer(mrYes);
    find.bbFindClick();
    EXPECT_EQ(Listed(find), std::vector<std::string>{Path("tree/TWO.SCV")});
    EXPECT_EQ(find.label("Labfinished")->text(), "Aborted!");
    EXPECT_TRUE(find.Stopped());
}

TEST_F(FindInFilesDialogTest, LoadingGivesTheChosenFileAndAnEmptyDoubleClickNone)
{
    TFormfind2 find(NoScoreFolder);
    ChooseTree(find);
    find.RunSearch("allegro", false);
    ASSERT_EQ(find.filesFound()->count(), 3);
    // Rows count from 0, so row 1 is the second hit, one.scv.
    find.filesFound()->setCurrentRow(1);
    EXPECT_TRUE(find.button("bbLoad")->isEnabled());
    find.LoadChosenFile();
    EXPECT_EQ(find.result(), QDialog::Accepted);
    EXPECT_EQ(find.ResultFileName(), Path("tree/one.scv"));

    TFormfind2 empty(NoScoreFolder);
    empty.LoadChosenFile();
    // The dialog is accepted even with nothing chosen, so a caller must look at the file name as
    // well as the result.
    EXPECT_EQ(empty.result(), QDialog::Accepted);
    EXPECT_EQ(empty.ResultFileName(), "");
}

} // namespace
