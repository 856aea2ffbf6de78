/*
 * Runs the block and selection commands against a real score window: a score is written to disk,
 * opened and waited for, and then commands are run by name. The checks look at the score, the
 * session's mode and selection, and the modified flag. Commands queued in the settings are covered
 * too; they run as part of loading, so they have to be in the settings before the window opens.
 * The last test compares the picture of a block with the same area of the page bitmap.
 */
#include "gui/score_window_fixture.h"

#include "model/frame.h"
#include "model/ratio.h"
#include "model/score.h"
#include "model/selection.h"
#include "model/undo_ring.h"
#include "window/edit_state.h"
#include "window/gui/block_picture.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>

#include <string>
#include <vector>

namespace {

class BlockMenuTest : public ScoreWindowFileTest {
protected:
    BlockMenuTest() : ScoreWindowFileTest("block_menu_test", 3) {}

    // Opens the file with the settings as they stand and waits until it has loaded. The wait also
    // ends if the window goes away meanwhile, so a failed load need not run out the time limit.
    // The reference is good only while window_ still holds the window.
    TMDIChild& OpenLoaded(const std::string& file)
    {
        window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
        EXPECT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        return *window_;
    }
    // The Note objects of the stave of the open window, in index order.
    std::vector<int> Notes(int stave) const
    {
        const TStave& st = window_->EditedScore().Stave(stave);
        std::vector<int> notes;
        // Objects are numbered from 1 up to nobj, so the indexes collected can be used directly as
        // FocusObject or with SelectionAdd.
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ == otNote)
                notes.push_back(i);
        return notes;
    }
};

TEST_F(BlockMenuTest, QueuedCommandsRunOnceWhenTheScoreIsLoaded)
{
    const std::string file = WriteScore("queued.scv");
    // The command name is matched in either case. From four staves, the first line leaves three,
    // the second names no stave and is passed over without stopping the rest, and the third leaves
    // two.
    settings_.MacroCommandList = {"delstave 4", "DELSTAVE 9", "DELSTAVE 1"};
    TMDIChild& window = OpenLoaded(file);
    Score& score = window.EditedScore();
    ASSERT_TRUE(window.LoadSucceeded());
    EXPECT_EQ(score.NStaves, 2) << "two staves deleted, the line naming no stave skipped";
    // The list is emptied once run, and the window still counts as unmodified although staves have
    // gone.
    EXPECT_TRUE(window.Settings().MacroCommandList.empty());
    EXPECT_FALSE(window.Modified());
}

TEST_F(BlockMenuTest, AQueuedNeatenNeatensTheLoadedScoreAsOneEdit)
{
    const std::string file = WriteScore("neaten.scv");
    std::int32_t recordsWithout = 0;
    // The plain load comes first because its undo count is the baseline that the load with the
    // queued command has to exceed.
    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued);
        if (queued)
            settings_.MacroCommandList = {"neaten 3"};
        TMDIChild& window = OpenLoaded(file);
        ASSERT_TRUE(window.LoadSucceeded());
        EXPECT_EQ(window.Session().EditMode, emMusic);
        EXPECT_EQ(window.Session().CurStave, 1);
        if (queued) {
            EXPECT_GT(UndoCount, recordsWithout) << "the neatened range was saved for undo";
        }
        recordsWithout = UndoCount;
        // The window is deleted, and seen to be gone, before the next pass opens the same file
        // again.
        delete window_.data();
        ASSERT_TRUE(WaitFor([this] { return window_.isNull(); }));
    }
}

TEST_F(BlockMenuTest, TheBlockCommandsAreInTheirMenus)
{
    TMDIChild& window = OpenLoaded(WriteScore("menus.scv"));
    struct Case {
        const char* name;
        const char* caption;
        const char* menu;
    };
    // An empty menu means that the command can be found by name but sits in no menu.
    const Case cases[] = {
        {"acDeleteBlk", "Delete selected objects", "Bloc&k"},
        {"acAlignV", "Align selected objects vertically", "Bloc&k"},
        {"acAlignH", "Align selected objects horizontally", "Bloc&k"},
        {"acTripletise", "Make Triplet", "&Notes"},
        {"tbtriplets", "Make triplets", ""},
        {"tbAbort2", "Abandon selecting", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScoreCommand* command = window.Commands().Find(c.name);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->caption.toStdString(), c.caption);
        EXPECT_EQ(command->menu.toStdString(), c.menu);
    }
}

TEST_F(BlockMenuTest, DeletingTheSelectionReturnsToMusicModeWithTheScoreModified)
{
    TMDIChild& window = OpenLoaded(WriteScore("delete.scv"));
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    const int before = score.Stave(1).nobj;
    const std::vector<int> notes = Notes(1);
    ASSERT_GE(notes.size(), 2u);
    // The focus is set before the mode, because entering emMultiSelect selects the focus object.
    // Adding one more note therefore makes two, and the stave must end up exactly two objects
    // shorter.
    session.FocusStave = 1;
    session.FocusObject = notes[0];
    window.SetMode(emMultiSelect);
    SelectionAdd(score, session, 1, notes[1]);
    ASSERT_EQ(session.SelectionCount, 2);
    ASSERT_TRUE(window.Commands().Run("acDeleteBlk"));
    EXPECT_EQ(score.Stave(1).nobj, before - 2);
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(session.SelectionCount, 0);
    EXPECT_TRUE(window.Modified());
}

TEST_F(BlockMenuTest, MakeTripletMarksTheFocusNoteAndTheScoreModified)
{
    TMDIChild& window = OpenLoaded(WriteScore("triplet.scv"));
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    // This is the second note of stave 2. The command changes it in place, so the same index still
    // finds it afterwards.
    const int note = Notes(2)[1];
    session.FocusStave = 2;
    session.FocusObject = note;
    ASSERT_TRUE(window.Commands().Run("acTripletise"));
    // A triplet is kept as the ratio 3 to 2 in the note's dm.
    EXPECT_EQ(score.Stave(2).objects[note].note.dm, MakeRatio(3, 2));
    EXPECT_TRUE(window.Modified());
}

TEST_F(BlockMenuTest, AbandonSelectingEmptiesTheSelection)
{
    TMDIChild& window = OpenLoaded(WriteScore("abandon.scv"));
    EditSession& session = window.Session();
    session.FocusStave = 1;
    session.FocusObject = Notes(1)[0];
    window.SetMode(emMultiSelect);
    // Nothing was added by hand: the one selected object is the focus note taken in by the change
    // of mode.
    ASSERT_EQ(session.SelectionCount, 1);
    ASSERT_TRUE(window.Commands().Run("tbAbort2"));
    EXPECT_EQ(session.SelectionCount, 0);
    EXPECT_EQ(session.EditMode, emMusic);
    // Selecting and abandoning leave the score unmodified, unlike the deletion above.
    EXPECT_FALSE(window.Modified());
}

TEST_F(BlockMenuTest, TheBlockPictureIsThePageCutToTheBlockAndTheCaretShowsAgain)
{
    TMDIChild& window = OpenLoaded(WriteScore("picture.scv"));
    ASSERT_TRUE(window.LoadSucceeded());
    // The caret has to be up before the picture is taken, or finding it there afterwards would
    // prove nothing.
    window.ShowStaveCursor(true);
    ASSERT_TRUE(window.Pointer()->ShownCaret().has_value());
    // The corners as a drag leaves them, the right one first.
    const QImage picture = BlockPicture(window, window.Session().CurrentPage(), Rect{400, 40, 100, 300});
    // The corners are put in order and both edges count: x runs from 100 to 400, which is 301
    // pixels, and y from 40 to 300, which is 261.
    EXPECT_EQ(picture, window.PageImage().PageBitmap().copy(100, 40, 301, 261));
    EXPECT_TRUE(window.Pointer()->ShownCaret().has_value());
    EXPECT_TRUE(BlockPicture(window, window.Session().CurrentPage(), Rect{-40, -40, -10, -10}).isNull()) << "nothing of the block lies on the page";
}

} // namespace
