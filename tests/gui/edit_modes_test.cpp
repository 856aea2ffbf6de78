/*
 * Takes a score window in its frame through its edit modes and checks what each change does to the
 * command states, tool bars, cursor, caret, undo ring, modified mark, message boxes and menus. The
 * fixture cases call OpenScore before they touch window_, then change mode by SetMode, by a named
 * command or by a key press, and read the outcome from the window's EditSession. SetMode shifts
 * the mode being left into PrevEditMode, so the order of the calls decides what a later return to
 * music does. UndoCount belongs to the whole program, so the cases compare it with a value taken
 * beforehand instead of a fixed number.
 */
#include "gui/score_frame_fixture.h"
#include "support/field_value.h"

#include "model/block_state.h"
#include "model/packing.h"
#include "model/program_settings.h"
#include "window/gui/edit_modes.h"
#include "window/gui/keyboard_entry.h"
#include "window/gui/mode_hooks.h"
#include "window/gui/keyboard_movement.h"
#include "window/gui/pointer_focus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolTip>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QApplication>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every registered command's enabled and checked state.
std::map<std::string, std::pair<bool, bool>> ActionStates(ScoreCommands& commands)
{
    // Keyed by command name, so two snapshots compare with one == and a failure covers a command
    // that no test names.
    std::map<std::string, std::pair<bool, bool>> states;
    for (const std::string& name : commands.Names())
        states[name] = {commands.IsEnabled(name), commands.Action(name)->isChecked()};
    return states;
}

using ModesTest = ScoreFrameTest;

TEST_F(ModesTest, EachModeEnablesItsActionsShowsItsToolBarAndCursor)
{
    OpenScore();
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    // A step to undo, so that only the mode keeps Undo disabled.
    UndoSaveStave(score, session, 1, ukStave);
    window_->UpdateMenus();
    ASSERT_TRUE(Enabled("acUndo"));

    // One row for each mode entered from music. The bool columns say whether the commands named
    // beside them are enabled while the mode lasts; checked is null where none of the four mode
    // commands is shown checked.
    struct Case {
        std::uint8_t mode;
        bool musicOnly;      // acBlockMode
        bool textCapable;    // acToggleEdit
        bool undo;           // acUndo and the Undo menu item
        const char* checked; // the mode command shown checked
        const char* toolBar;
        Qt::CursorShape cursor;
    };
    // Only the emHeader row keeps acToggleEdit enabled, and no row keeps Undo. The rows with a
    // drawing or block mode have a tool bar of their own, the other three stay with ToolBar1.
    const Case cases[] = {
        {emBlock, false, false, false, "acBlockMode", "ToolBarempty", Qt::CrossCursor},
        {emLine, false, false, false, "acLinemode", "ToolBarLine", Qt::CrossCursor},
        {emCurve, false, false, false, "acCurve", "ToolBarCurve", Qt::CrossCursor},
        {emHairpin, false, false, false, "acHairpin", "ToolBarHairpin", Qt::CrossCursor},
        {emPickStave, false, false, false, nullptr, "ToolBar1", Qt::PointingHandCursor},
        {emCompress, false, false, false, nullptr, "ToolBar1", Qt::SplitHCursor},
        {emHeader, false, true, false, nullptr, "ToolBar1", Qt::UpArrowCursor},
    };
    const char* const modeCommands[] = {"acLinemode", "acCurve", "acHairpin", "acBlockMode"};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        window_->SetMode(c.mode);
        ASSERT_EQ(session.EditMode, c.mode);
        // Holds on each pass because the loop body ends by going back to emMusic; without that
        // return, PrevEditMode would be the mode of the row before.
        EXPECT_EQ(session.PrevEditMode, emMusic);
        for (const char* name : modeCommands) {
            // musicOnly is false in each row, so all four mode commands must be disabled, the one
            // for the current mode included.
            EXPECT_EQ(Enabled(name), c.musicOnly && std::string(name) == "acBlockMode") << name;
            // A command can be checked and disabled at once: in emLine, acLinemode is both.
            // c.checked is tested first because a std::string must not be built from a null
            // pointer.
            EXPECT_EQ(Commands().Action(name)->isChecked(), c.checked && std::string(c.checked) == name) << name;
        }
        EXPECT_EQ(Enabled("acToggleEdit"), c.textCapable);
        EXPECT_EQ(Enabled("acUndo"), c.undo);
        EXPECT_EQ(Enabled("Undo1"), c.undo);
        EXPECT_EQ(Enabled("Repaginateitem"), c.undo);
        // The way back to music has to stay offered in each of these modes.
        EXPECT_TRUE(Enabled("EnterMusicClick"));
        // Exactly one of the five bars may be showing. isHidden asks whether the bar itself was
        // hidden, so the answer does not depend on whether the frame is on screen.
        for (const char* bar : {"ToolBar1", "ToolBarempty", "ToolBarLine", "ToolBarCurve", "ToolBarHairpin"})
            EXPECT_EQ(!window_->ToolBars()->ToolBar(bar)->isHidden(), std::string(bar) == c.toolBar) << bar;
        EXPECT_EQ(window_->Pointer()->MainImage()->cursor().shape(), c.cursor);

        // Going back must undo all of the above: commands enabled and unchecked, ToolBar1 in place
        // of the mode's bar, the hint text empty and the arrow cursor.
        window_->SetMode(emMusic);
        ASSERT_EQ(session.EditMode, emMusic);
        for (const char* name : modeCommands) {
            EXPECT_TRUE(Enabled(name)) << name;
            EXPECT_FALSE(Commands().Action(name)->isChecked()) << name;
        }
        EXPECT_TRUE(Enabled("acUndo"));
        EXPECT_TRUE(Enabled("Undo1"));
        EXPECT_FALSE(window_->ToolBars()->ToolBar("ToolBar1")->isHidden());
        EXPECT_TRUE(window_->ToolBars()->ToolBar("ToolBarempty")->isHidden());
        EXPECT_EQ(window_->ToolBars()->EmptyToolBarText(), "");
        EXPECT_EQ(window_->Pointer()->MainImage()->cursor().shape(), Qt::ArrowCursor);
    }
}

TEST_F(ModesTest, TheModeCommandsEnterTheirModesFromMusicOnly)
{
    OpenScore();
    EditSession& session = window_->Session();
    const std::pair<const char*, std::uint8_t> drawing[] = {
        {"acLinemode", emLine}, {"acCurve", emCurve}, {"acHairpin", emHairpin}};
    // Run is true when the command was carried out, so both its result and the mode it leads to
    // are checked.
    for (const auto& [name, mode] : drawing) {
        EXPECT_TRUE(Commands().Run(name)) << name;
        EXPECT_EQ(session.EditMode, mode) << name;
        // The next command in the list is offered from music, so each pass has to end there.
        window_->SetMode(emMusic);
    }
    window_->SetMode(emLine);
    // From another mode the command is not offered.
    EXPECT_FALSE(Commands().Run("acBlockMode"));
    EXPECT_EQ(session.EditMode, emLine);
    // EnterMusicClick works from line mode, where acBlockMode has just been turned down.
    ASSERT_TRUE(Commands().Run("EnterMusicClick"));
    EXPECT_EQ(session.EditMode, emMusic);

    ASSERT_TRUE(Commands().Run("acBlockMode"));
    EXPECT_EQ(session.EditMode, emBlock);
    // Block mode takes the caret off the page and puts its instruction in the empty tool bar.
    EXPECT_FALSE(window_->PageImage().CaretShown);
    EXPECT_EQ(window_->ToolBars()->EmptyToolBarText(), "Drag a box around the objects to be selected.");
    window_->SetMode(emMusic);
    EXPECT_EQ(session.EditMode, emMusic);
}

// Puts back the mode hooks a test found (the frame installs the symbol form
// for the whole program).
class KeptModeHooks {
public:
    // Copies the hooks in force now. The destructor sets them again, also when a failed ASSERT
    // leaves the test early, so later tests do not meet this test's lambdas.
    KeptModeHooks() : saved_(ModeHooks()) {}
    ~KeptModeHooks() { SetModeHooks(saved_); }
    // Not copyable, so that one object alone puts the hooks back, once.
    KeptModeHooks(const KeptModeHooks&) = delete;
    KeptModeHooks& operator=(const KeptModeHooks&) = delete;

private:
    TModeHooks saved_;
};

TEST_F(ModesTest, SymbolModeNeedsTheSymbolFormAndFallsBackWhenItIsCancelled)
{
    // Without the symbol form from the window's start.
    const KeptModeHooks kept;
    SetModeHooks({});
    OpenScore();
    EditSession& session = window_->Session();
    window_->UpdateMenus();
    EXPECT_FALSE(Enabled("acSymbol"));

    // The hook below captures accept and shown by reference, so changing accept later changes the
    // form's answer without installing the hook again.
    bool accept = false;
    int shown = 0;
    TModeHooks hooks;
    hooks.startSymbolTool = [&](const CommandContext&) {
        ++shown;
        return accept;
    };
    SetModeHooks(hooks);
    // Installing the hook does not by itself renew the command states. The window is in music
    // already and SetMode to the same mode does nothing, so the test goes by way of line mode to
    // have acSymbol enabled.
    window_->SetMode(emLine);
    window_->SetMode(emMusic);
    ASSERT_TRUE(Enabled("acSymbol"));
    // Run succeeds although the form is cancelled: the command did run, and the form was shown
    // once. The refusal shows in the mode, which is music with its commands enabled and acSymbol
    // unchecked.
    ASSERT_TRUE(Commands().Run("acSymbol"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_FALSE(Commands().Action("acSymbol")->isChecked());
    EXPECT_TRUE(Enabled("acBlockMode"));

    // From here the form is accepted, so the same command now enters symbol mode, which uses
    // ToolBarempty and a blank cursor.
    accept = true;
    ASSERT_TRUE(Commands().Run("acSymbol"));
    EXPECT_EQ(session.EditMode, emSymbol);
    EXPECT_TRUE(Commands().Action("acSymbol")->isChecked());
    EXPECT_FALSE(window_->ToolBars()->ToolBar("ToolBarempty")->isHidden());
    EXPECT_EQ(window_->Pointer()->MainImage()->cursor().shape(), Qt::BlankCursor);
    window_->SetMode(emMusic);
}

TEST_F(ModesTest, SetModeToTheCurrentModeChangesNothing)
{
    OpenScore();
    EditSession& session = window_->Session();
    // Leaves emLine in PrevEditMode. Were the second SetMode(emMusic) below carried out in full,
    // it would replace that with emMusic, and the last check would see it.
    window_->SetMode(emLine);
    window_->SetMode(emMusic);
    const std::uint8_t previous = session.PrevEditMode;
    // States that SetMode(1) would set otherwise.
    Commands().SetEnabled("acBlockMode", false);
    // Music mode has acCurve unchecked, acBlockMode enabled and ToolBar1 showing. Each is set the
    // other way round here, so any of them being put right would give away that SetMode did its
    // work again.
    Commands().SetChecked("acCurve", true);
    window_->ToolBars()->ToolBar("ToolBar1")->hide();
    window_->SetMode(emMusic);
    EXPECT_FALSE(Enabled("acBlockMode"));
    EXPECT_TRUE(Commands().Action("acCurve")->isChecked());
    EXPECT_TRUE(window_->ToolBars()->ToolBar("ToolBar1")->isHidden());
    EXPECT_EQ(session.PrevEditMode, previous);
}

TEST_F(ModesTest, TheTransientModeReturnsToHeaderEditing)
{
    OpenScore();
    EditSession& session = window_->Session();
    // Taken in music mode, as the full page to compare with: header editing shows a lower page
    // image, and leaving it must bring this size back.
    const QSize page = window_->PageImage().PageBitmap().size();
    window_->SetMode(emHeader);
    ASSERT_EQ(session.EditMode, emHeader);
    EXPECT_LT(window_->PageImage().PageBitmap().height(), page.height());

    window_->SetMode(emTransient);
    EXPECT_EQ(session.EditMode, emTransient);
    EXPECT_EQ(session.PrevEditMode, emHeader);
    // Asking for music while in the transient mode leads to the mode in PrevEditMode, here
    // emHeader, and not to music itself. PrevEditMode then becomes emTransient, so a second
    // request for music is needed to get out of header editing.
    window_->SetMode(emMusic);
    EXPECT_EQ(session.EditMode, emHeader);
    EXPECT_EQ(session.PrevEditMode, emTransient);

    // From music the transient mode returns to music.
    window_->SetMode(emMusic);
    // This time the mode being left is emHeader and not the transient one, so the request for
    // music is taken as it stands.
    ASSERT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(window_->PageImage().PageBitmap().size(), page);
    window_->SetMode(emTransient);
    window_->SetMode(emMusic);
    EXPECT_EQ(session.EditMode, emMusic);
}

TEST_F(ModesTest, StaveEditIsRefusedOnASmallStave)
{
    OpenScore();
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    // A size of 1 makes the stave a small one, which stave edit refuses.
    score.Stave(session.CurStave).size = 1;
    // The refusal must come before anything is changed: the same command states, no undo step, no
    // staveEdit flag, and the caret still shown.
    const auto before = ActionStates(Commands());
    const int undos = UndoCount;
    window_->SetMode(emStaveEdit);
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"You cannot edit a small stave.\n\nMake it larger before editing."}));
    EXPECT_EQ(ActionStates(Commands()), before);
    EXPECT_EQ(UndoCount, undos);
    EXPECT_FALSE(score.Stave(session.CurStave).staveEdit);
    EXPECT_TRUE(window_->PageImage().CaretShown);

    // Experienced users are not told.
    boxes_.clear();
    // At level 3 the mode is still refused, but without the message box.
    settings_.UserLevel = 3;
    window_->SetMode(emStaveEdit);
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_TRUE(boxes_.texts().empty());
}

TEST_F(ModesTest, StaveEditMarksTheScoreOnlyWhenItChangedTheStave)
{
    OpenScore();
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    // Starts from an unmodified score, so that a mark found later can only come from the steps
    // below.
    window_->SetModified(false);
    const int stave = session.CurStave;
    // A copy and not a reference, since the moves below change the stave itself.
    const TStave before = score.Stave(stave);
    const int undos = UndoCount;
    window_->SetMode(emStaveEdit);
    ASSERT_EQ(session.EditMode, emStaveEdit);
    EXPECT_TRUE(score.Stave(stave).staveEdit);
    EXPECT_FALSE(Enabled("acBlockMode"));
    // Entering changes nothing that is kept.
    EXPECT_EQ(UndoCount, undos);
    EXPECT_FALSE(window_->Modified());

    // Leaving without a move clears the staveEdit flag and brings back the caret, yet adds no undo
    // step and leaves the score unmodified.
    window_->SetMode(emMusic);
    EXPECT_FALSE(score.Stave(stave).staveEdit);
    EXPECT_TRUE(window_->PageImage().CaretShown);
    EXPECT_TRUE(Enabled("acBlockMode"));
    EXPECT_EQ(UndoCount, undos);
    EXPECT_FALSE(window_->Modified());

    // The first move saves the stave for undo and marks the score while the
    // mode lasts, so that closing the window in the middle of the edit asks
    // to save it; later moves and leaving the mode add no undo step of their
    // own, and undo takes the stave back to how the mode found it.
    window_->SetMode(emStaveEdit);
    // Entering the mode picks an object to hold. Objects are numbered from 1, so anything lower
    // would mean that none is held.
    ASSERT_GE(session.DragObject, 1);
    const int moved = session.DragObject;
    // Both passes expect the same undos + 1: the first move saves the stave, the second finds it
    // saved. The moves add up, so the object ends 5 + 3 = 8 to the right of where it began.
    for (const int step : {5, 3}) {
        MoveInsertionBy(window_->Context(), step, 0);
        EXPECT_EQ(UndoCount, undos + 1);
        EXPECT_TRUE(window_->Modified());
    }
    EXPECT_EQ(score.Stave(stave).objects[moved].x, before.objects[moved].x + 8);
    // Closing now asks, and keeping the window open keeps the mode's work.
    int asked = 0;
    ScoreWindowHooks hooks;
    hooks.closeQuestion = [&asked] {
        ++asked;
        return 2;   // keep the window
    };
    SetScoreWindowHooks(hooks);
    EXPECT_FALSE(window_->QueryClose());
    EXPECT_EQ(asked, 1);
    // The hook refers to the local asked, so it has to be taken out before the test returns.
    SetScoreWindowHooks({});
    window_->SetMode(emMusic);
    EXPECT_EQ(UndoCount, undos + 1);
    EXPECT_TRUE(window_->Modified());
    int restoredStave = 0;
    bool restored = false;
    // A single step takes back both moves. The restored stave must also have staveEdit off, or
    // undo would bring back a stave marked as being edited.
    UndoStep(score, session, restoredStave, restored, false, {});
    EXPECT_EQ(score.Stave(stave).objects[moved].x, before.objects[moved].x);
    EXPECT_FALSE(score.Stave(stave).staveEdit);
}

// Up and Down in stave edit move the held note an octave a press; leaving
// the mode keeps the moves as one edit, which undo takes back whole.
TEST_F(ModesTest, StaveEditArrowsMoveTheHeldNoteByOctaves)
{
    OpenScore();
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int stave = session.CurStave;
    window_->SetMode(emStaveEdit);
    ASSERT_EQ(session.EditMode, emStaveEdit);
    int note = 0;
    // Finds the first note that is not a rest. Objects count from 1, so 0 can stand for none
    // found, and the loop stops at the first hit.
    for (int i = 1; i <= score.Stave(stave).nobj && !note; ++i)
        if (score.Stave(stave).objects[i].typ == otNote && !score.Stave(stave).objects[i].note.rest)
            note = i;
    ASSERT_NE(note, 0);
    // The arrows act on the object held in DragObject, so the note is put there in place of the
    // one the mode chose.
    session.DragObject = std::uint8_t(note);
    const TScoreObject before = score.Stave(stave).objects[note];
    const int undos = UndoCount;

    // An octave is seven stave positions, and the positions add up from the start: Up gives 7,
    // Ctrl+Up another 7 to 14, Down takes 7 away again. Ctrl makes no difference to the step.
    const struct {
        bool up;
        bool ctrl;
        int position;   // after the press, from where it was
    } presses[] = {{true, false, 7}, {true, true, 14}, {false, false, 7}};
    for (const auto& press : presses) {
        ArrowUpDown(window_->Context(), press.up, press.ctrl);
        EXPECT_EQ(score.Stave(stave).objects[note].note.p, before.note.p + press.position);
        // The height must follow the pitch. One position is half a stave gap and y grows
        // downwards, so with a gap of 8 an octave up lowers y by 7 * 8 / 2 = 28.
        EXPECT_EQ(score.Stave(stave).objects[note].y,
                  score.Stave(stave).sy - StaveGap(score, stave) * (before.note.p + press.position) / 2);
    }
    window_->SetMode(emMusic);
    // Three presses make one undo step, so the single UndoStep below must bring back both the
    // pitch and the height.
    EXPECT_EQ(UndoCount, undos + 1);
    EXPECT_TRUE(window_->Modified());
    int restoredStave = 0;
    bool restored = false;
    UndoStep(score, session, restoredStave, restored, false, {});
    EXPECT_EQ(score.Stave(stave).objects[note].note.p, before.note.p);
    EXPECT_EQ(score.Stave(stave).objects[note].y, before.y);
}

TEST_F(ModesTest, UndoByCtrlZAsksFirstAndRestoresTheStave)
{
    OpenScore();
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const std::string confirm =
        "You have chosen the Undo operation. \n\nPlease confirm this action as there is no redo facility to undo your "
        "undo.";
    // Loading leaves the pagination's snapshot in the ring; start empty.
    UndoDiscard(UndoCount, window_);
    ASSERT_FALSE(UndoAvailable());
    EXPECT_FALSE(Enabled("acUndo"));
    // The menu item stays offered: with nothing to undo it confirms, then
    // says there is nothing left.
    QTest::keyClick(window_, Qt::Key_Z, Qt::ControlModifier);
    // With no answer set, the recording boxes let the confirmation through, which is why the
    // second message appears.
    EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{confirm, "Undo depth exceeded. Cannot undo."}));

    const std::int16_t x = score.Stave(1).objects[3].x;
    // Has to come before the change below: the ring keeps the stave as it stands at the call, and
    // undo gives that state back.
    UndoSaveStave(score, session, 1, ukStave, true);
    score.Stave(1).objects[3].x = std::int16_t(x + 40);
    EXPECT_TRUE(Enabled("acUndo"));

    // Cancelling the confirmation keeps the change.
    boxes_.clear();
    // Applies to the confirmation alone. After the next clear no answer is set, and the undo goes
    // ahead.
    boxes_.Answer(mrCancel);
    QTest::keyClick(window_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{confirm}));
    EXPECT_EQ(score.Stave(1).objects[3].x, x + 40);

    boxes_.clear();
    // The mark is cleared so that the check at the end shows that undoing itself marks the score
    // as modified.
    window_->SetModified(false);
    QTest::keyClick(window_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{confirm}));
    EXPECT_EQ(score.Stave(1).objects[3].x, x);
    // Undo uses up the one step in the ring, so the command is greyed again.
    EXPECT_FALSE(UndoAvailable());
    EXPECT_FALSE(Enabled("acUndo"));
    EXPECT_TRUE(window_->Modified());
}

TEST_F(ModesTest, UndoByAltBackspaceActsOnlyInMusicMode)
{
    OpenScore();
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const std::int16_t x = score.Stave(2).objects[2].x;
    UndoSaveStave(score, session, 2, ukStave, true);
    score.Stave(2).objects[2].x = std::int16_t(x - 10);

    // Outside music mode neither route may reach the confirmation, so no box is shown and the
    // change stays. acUndoExecute is called directly, past the command's disabled state, to check
    // the handler's own test of the mode.
    window_->SetMode(emLine);
    window_->acUndoExecute();
    QTest::keyClick(window_, Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_TRUE(boxes_.texts().empty());
    EXPECT_EQ(score.Stave(2).objects[2].x, x - 10);

    window_->SetMode(emMusic);
    QTest::keyClick(window_, Qt::Key_Backspace, Qt::AltModifier);
    // The one box is the confirmation; a second would mean that there had been nothing to undo.
    EXPECT_EQ(boxes_.texts().size(), 1u);
    EXPECT_EQ(score.Stave(2).objects[2].x, x);
}

TEST_F(ModesTest, TheWindowsMenusStandOnTheFrameWhileItLives)
{
    OpenScore();
    EditSession& session = window_->Session();
    QMenuBar* bar = frame_->menuBar();
    std::vector<QString> titles;
    for (QAction* action : bar->actions())
        if (action->menu())
            titles.push_back(action->text());
    // Gives the place of a title among the menus, or the number of menus when it is not there. The
    // ASSERT on &Mode therefore has to come before its place is used as an index.
    auto position = [&titles](const char* title) {
        return std::find(titles.begin(), titles.end(), QString(title)) - titles.begin();
    };
    ASSERT_LT(position("&Mode"), std::ptrdiff_t(titles.size()));
    EXPECT_LT(position("&Edit"), position("&View"));
    EXPECT_LT(position("&View"), position("&Mode"));
    EXPECT_LT(position("&Mode"), position("&Page"));

    QMenu* mode = bar->actions()[position("&Mode")]->menu();
    std::vector<QString> items;
    for (QAction* action : mode->actions())
        items.push_back(action->text());
    const std::vector<QString> expected = {"&Music", "&Line", "&Curve", "&Hairpin", "&Symbol", "Sh&ape", "Block",
                                           "Lock/unlock for editing"};
    // Looks for the expected items as one unbroken run. Other items may stand before or after
    // them, but none in between and none in another order.
    EXPECT_TRUE(std::search(items.begin(), items.end(), expected.begin(), expected.end()) != items.end());
    EXPECT_EQ(Commands().Action("EnterMusicClick")->shortcut(), QKeySequence("F7"));
    EXPECT_EQ(Commands().Action("acHairpin")->shortcut(), QKeySequence("Ctrl+F11"));

    // F3 from the keyboard enters block mode.
    QTest::keyClick(window_, Qt::Key_F3);
    EXPECT_EQ(session.EditMode, emBlock);
    QTest::keyClick(window_, Qt::Key_F7);
    EXPECT_EQ(session.EditMode, emMusic);

    window_->close();
    // The window goes away while events are processed, and window_ turns null when it does. The
    // wait ends then, or after about a second.
    for (int waited = 0; waited < 1000 && window_; waited += 10)
        QTest::qWait(10);
    // With the window gone the bar must hold no menus at all, so none of its entries can outlive
    // the window they act on.
    int menus = 0;
    for (QAction* action : bar->actions())
        menus += action->menu() != nullptr;
    EXPECT_EQ(menus, 0);
}

TEST_F(ModesTest, LockingFollowsItsCommand)
{
    OpenScore();
    // Locks the score through the window and not through the command, to show that the check mark
    // follows the state whichever way it was changed.
    window_->SetEditUnlocked(false);
    EXPECT_FALSE(Commands().Action("acToggleEdit")->isChecked());
    ASSERT_TRUE(Commands().Run("acToggleEdit"));
    EXPECT_TRUE(window_->IsEditable());
    EXPECT_TRUE(Commands().Action("acToggleEdit")->isChecked());
    window_->SetEditUnlocked(false);
    EXPECT_FALSE(Commands().Action("acToggleEdit")->isChecked());
}

// An item greyed because the window is in another mode than music says in
// its tip how to get it back, and the menu shows that tip over the greyed
// item; back in music mode the item is offered and says nothing of it.
TEST_F(ModesTest, AnItemGreyedByTheModeSaysHowToGetItBack)
{
    OpenScore();
    const QString why = "Only in music mode: press Esc (or F7) to return to it";
    QAction* clef = Commands().Action("PlaceClef");
    ASSERT_NE(clef, nullptr);
    QMenu* menu = nullptr;
    // Finds the menu on the bar that directly holds the clef command, as the tip is asked of that
    // menu further down.
    for (QAction* entry : frame_->menuBar()->actions())
        if (entry->menu() && entry->menu()->actions().contains(clef))
            menu = entry->menu();
    ASSERT_NE(menu, nullptr);
    // QMenu leaves out its actions' tool tips unless this property is set.
    EXPECT_TRUE(menu->toolTipsVisible());

    // Used here as a command that leaves music mode: it enters emCompress, where PlaceClef is
    // greyed.
    ASSERT_TRUE(Commands().Run("pushleft"));
    ASSERT_EQ(window_->Session().EditMode, emCompress);
    EXPECT_FALSE(clef->isEnabled());
    EXPECT_EQ(clef->toolTip(), why);
    EXPECT_EQ(clef->statusTip(), why);
    // The menu has to be open and laid out before actionGeometry can tell where the item lies.
    menu->popup(QPoint(10, 10));
    QTest::qWait(20);
    const QPoint at = menu->actionGeometry(clef).center();
    // Stands in for the mouse resting on the item, so the test does not depend on the real pointer
    // or on the tip's delay.
    QHelpEvent help(QEvent::ToolTip, at, menu->mapToGlobal(at));
    QApplication::sendEvent(menu, &help);
    EXPECT_EQ(QToolTip::text(), why);
    // The tip's text is shared by the whole program, so it is taken down before the test goes on.
    QToolTip::hideText();
    menu->close();

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    QApplication::sendEvent(window_.data(), &esc);
    ASSERT_EQ(window_->Session().EditMode, emMusic);
    EXPECT_TRUE(clef->isEnabled());
    EXPECT_NE(clef->toolTip(), why);
    EXPECT_NE(clef->statusTip(), why);
}

// Needs no window: ModeCursorNumber turns a mode into a cursor number, and CursorShapeFor turns
// that number into Qt's shape.
TEST(ModeTables, EachModeHasItsCursor)
{
    EXPECT_EQ(ModeCursorNumber(emNone), 0);
    EXPECT_EQ(ModeCursorNumber(emSaving), -11);
    EXPECT_EQ(CursorShapeFor(ModeCursorNumber(emPrinting)), Qt::WaitCursor);
}

// R steps the focus note's stem tremolo through none and each count of
// strokes beyond the note value's own beams, as one edit each, and packing
// keeps every count R leaves.
TEST_F(ModesTest, RKeyStepsTheFocusNotesTremoloThroughCountsPackingKeeps)
{
    OpenScore();
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    // Stave 1: clef, time signature, then notes.
    TScoreObject& note = score.Stave(1).objects[3];
    ASSERT_EQ(note.type(), otNote);
    // The key acts on the focus object, so the focus is set by hand on the note that the cases
    // rewrite.
    session.FocusStave = 1;
    session.FocusObject = 3;
    window_->Edit().focusSelected = true;

    struct Case {
        std::uint8_t d;
        std::uint8_t tbars;   // the stem tremolo the note has before R
        std::uint8_t after;   // and after it
    };
    // The count starts one above the note's own beams, goes up to 4 and then back to 0. A quaver
    // has one beam, so it goes 0, 2, 3, 4, 0; a demisemiquaver with three has only 4 to offer; a
    // hemidemisemiquaver with four has none and stays at 0.
    const Case cases[] = {
        {durMinim, 0, 1},         {durCrotchet, 0, 1},      {durCrotchet, 3, 4},  {durCrotchet, 4, 0},
        {durQuaver, 0, 2},        {durQuaver, 2, 3},        {durQuaver, 4, 0},    {durSemiquaver, 0, 3},
        {durSemiquaver, 3, 4},    {durDemisemiquaver, 0, 4}, {durDemisemiquaver, 4, 0},
        {durHemidemisemiquaver, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.d) + " with " + std::to_string(c.tbars) + " strokes");
        note.note.d = c.d;
        note.note.tbars = c.tbars;
        // strem goes with the count: it is set exactly when there are strokes.
        note.note.strem = c.tbars > 0;
        // Packs first, so that the comparison after R shows only what packing does to R's own
        // change. The ASSERT makes sure that the starting count has come through this packing.
        PackStave(score, session, 1, true);
        ASSERT_EQ(Val(score.Stave(1).objects[3].note.tbars), c.tbars);
        const int undos = UndoCount;

        SetTremoloFromValue(window_->Context());
        EXPECT_EQ(Val(note.note.tbars), c.after);
        EXPECT_EQ(bool(note.note.strem), c.after > 0);
        // A press that leaves the count as it was, as on the hemidemisemiquaver, must not add an
        // undo step.
        EXPECT_EQ(UndoCount, undos + (c.after != c.tbars ? 1 : 0));
        const auto left = std::make_unique<TStave>(score.Stave(1));
        PackStave(score, session, 1, true);
        // Compares the whole stave byte by byte, so a change to any other object or field counts
        // as well as one to the strokes.
        EXPECT_EQ(std::memcmp(left.get(), &score.Stave(1), sizeof(TStave)), 0) << "packing kept what R left";
    }

    // A rest takes no strokes.
    note.note.rest = true;
    note.note.tbars = 0;
    SetTremoloFromValue(window_->Context());
    EXPECT_EQ(Val(note.note.tbars), 0);
}

} // namespace
