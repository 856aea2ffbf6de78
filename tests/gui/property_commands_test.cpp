// The property commands of a score window on the offscreen platform: the
// dialogs are answered by a script instead of being shown.
#include "gui/score_window_fixture.h"

#include "model/object_creation.h"

#include "dialogs/clef_attributes_dialog.h"
#include "dialogs/note_attributes_dialog.h"
#include "dialogs/stave_attributes_dialog.h"
#include "dialogs/time_signature_dialog.h"
#include "dialogs/tuplets_dialog.h"
#include "dialogs/type_select_dialog.h"
#include "model/chord_layout.h"
#include "model/object_kinds.h"
#include "model/program_settings.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/selection.h"
#include "model/stave_bytes.h"
#include "model/undo_ring.h"
#include "render/gui/canvas.h"
#include "render/gui/draw_barlines.h"
#include "render/gui/draw_beams.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "widgets/radio_group.h"
#include "dialogs/block_mode_action_dialog.h"
#include "window/edit_state.h"
#include "window/gui/attribute_dialogs.h"
#include "window/gui/mouse_editing.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"
#include "window/gui/stave_commands.h"
#include "window/gui/tuplet_command.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs `run`, answering each modal dialog that shows meanwhile with
// `answer`; gives the dialogs' names in the order they showed.
std::vector<std::string> AnswerModals(const std::function<void()>& run, const std::function<void(QDialog&)>& answer)
{
    // The poll timer fires only while an event loop runs, and during `run` that is the loop of a
    // modal dialog. So a dialog that blocks `run` is found and answered from inside its own loop.
    // The timer is local and ends with this function.
    std::vector<std::string> shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The mark lies on the dialog itself, so a dialog that stays up over several ticks is
        // answered once, while the next dialog is a new object without the mark and gets its own
        // answer.
        if (!d || d->property("answered").toBool())
            return;
        // Marked before `answer` runs, because an answer that turns the event loop would let the
        // timer in again. The name too is taken first, as the answer may close the dialog.
        d->setProperty("answered", true);
        shown.push_back(d->objectName().toStdString());
        answer(*d);
    });
    poll.start(10);
    run();
    return shown;
}

// Gives each test a fresh, loaded one-stave score window named NoName1, with the settings in
// `settings_` and the message boxes collected in `boxes_`. Most tests pass a callback to the
// command under test: the command hands it the filled dialog, the callback sets fields and returns
// a dialog result, and nothing is shown. Where a command takes no callback, AnswerModals answers
// the real dialog. Objects of a stave and entries of a selection are counted from 1.
class PropertyCommandTest : public testing::Test {
protected:
    // The settings the window is handed.
    FrameSettings settings_;

protected:
    void SetUp() override
    {
        // The layout and drawers are installed before the window is opened, so that they are in
        // place for its first drawing.
        InstallChordLayout();
        InstallStaveDrawers();
        InstallNoteDrawers();
        InstallBarlineDrawers();
        InstallBeamDrawing();
        // Empty hooks, so that nothing set by an earlier test reaches this window.
        SetScoreWindowHooks({});
        // The settings have to be filled before OpenScoreWindow is called with them below.
        settings_.DefaultPageRecord = small_score::A4Page();
        settings_.DefaultStaveSize = 0.27;
        settings_.UserLevel = 1;
        // Warn-once boxes go by the frame's settings, as in the program.
        boxes_.SetWarnOnceOptions(&settings_);
        window_ = OpenScoreWindow(nullptr, settings_, "", "NoName1", {.newScore = true});
        // The wait also ends if the window goes away, since the QPointer then reads null and
        // Loaded must not be called on it.
        ASSERT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        // Forgets what was shown during opening, so a test that reads the boxes sees just those of
        // its own commands.
        boxes_.clear();
    }
    void TearDown() override
    {
        // A window that has already been destroyed leaves the QPointer null and is not deleted a
        // second time.
        if (window_)
            delete window_.data();
    }

    // Sends each character to the window as a key press and release. Characters 1 to 26 stand for
    // Ctrl+A to Ctrl+Z: "\x11" is 17, so the key is Key_A + 17 - 1, which is Key_Q with Ctrl.
    void Type(const std::string& keys)
    {
        for (char c : keys) {
            // The lower bound leaves out negative values where char is signed. 27 is outside the
            // range, so Esc cannot be typed this way and the tests send Key_Escape themselves.
            const bool control = c > 0 && c < 27;
            // Qt's key codes for letters are those of the capitals, so 'c' goes out as Key_C while
            // the event's text keeps the small letter. Space and '?' are the same in both.
            const int key = control ? Qt::Key_A + c - 1 : std::toupper(static_cast<unsigned char>(c));
            const Qt::KeyboardModifiers mods = control ? Qt::ControlModifier : Qt::NoModifier;
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(type, key, mods, QString(QChar::fromLatin1(c)));
                // sendEvent calls the window's handler directly and returns when it is done, so
                // the window needs neither focus nor to be shown, and a test can look at the
                // result on the next line.
                QApplication::sendEvent(window_.data(), &event);
            }
        }
    }

    RecordingMessageBoxes boxes_;
    // Turns null by itself when the window is destroyed, which SetUp and TearDown rely on.
    QPointer<TMDIChild> window_;
};

// With an object in hand the properties command edits that object alone. The stave's count, the
// undo count and the modified flag must all stay as they were, because nothing has been stored
// yet.
TEST_F(PropertyCommandTest, PropertiesWhilePlacingChangesTheClefInHandOnly)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    Type("\x11");   // Ctrl+Q: a treble clef in hand
    ASSERT_TRUE(session.ObjectPending);
    ASSERT_EQ(session.PendingObject.typ, otClef);
    // Taken with the clef already in hand, so the later comparison shows that confirming the
    // dialog neither adds nor removes an object.
    const int count = score.Stave(1).nobj;
    const int undoBefore = UndoCount;
    // The callback's return value takes the place of the dialog's own result, and EditProperties
    // gives true for Accepted. A dialog of another class would make the reference cast throw and
    // fail the test.
    const bool confirmed = EditProperties(window_->Context(), [](QDialog& d) {
        auto& form = dynamic_cast<Tclefattr&>(d);
        form.SetClefType(ckBass);
        form.SetOctaveMark(1);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(session.PendingObject.clef.clef, ckBass);
    EXPECT_EQ(session.PendingObject.clef.oct8dn, 1);
    EXPECT_EQ(score.Stave(1).nobj, count);
    EXPECT_EQ(UndoCount, undoBefore);
    EXPECT_FALSE(window_->Modified());
    EXPECT_EQ(session.SelectionCount, 0);
}

// The same note is edited three times: a cancel that must leave no trace, an OK that changes the
// duration and leaves page 2 open, and a cancel that only reads which page opens.
TEST_F(PropertyCommandTest, NoteDialogOnTheFocusNoteIsOneUndoStepAndEscChangesNothing)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    Type("c ");   // a crotchet C placed
    ASSERT_EQ(score.Stave(1).nobj, 1);
    // Object 1 of stave 1 is the note just placed; it becomes the target of the command because no
    // object is in hand.
    session.FocusStave = 1;
    session.FocusObject = 1;
    window_->SetModified(false);
    // The whole stave record is compared, so a change in a field that the test does not name is
    // caught as well.
    const auto before = StaveRecordBytes(score, 1);
    const int undoBefore = UndoCount;

    // Esc: nothing changes and no undo record is written.
    EXPECT_FALSE(EditProperties(window_->Context(), [](QDialog& d) {
        // The form is changed before it is rejected, which shows that its values reach the score
        // on OK and not while they are being set.
        dynamic_cast<TNoteAttForm&>(d).SetDuration(durMinim);
        return int(QDialog::Rejected);
    }));
    EXPECT_EQ(UndoCount, undoBefore);
    EXPECT_FALSE(window_->Modified());
    EXPECT_TRUE(StaveRecordBytes(score, 1) == before);

    int shownPage = -1;
    EXPECT_TRUE(EditProperties(window_->Context(), [&](QDialog& d) {
        auto& form = dynamic_cast<TNoteAttForm&>(d);
        // Read before SetPage below, so it holds the page the dialog opened on, 0 the first time.
        shownPage = form.Page();
        // Goes through the handler of a click on the duration, where the cancelled run above set
        // the value directly.
        form.DurationClicked(durMinim);
        form.SetPage(2);
        return int(QDialog::Accepted);
    }));
    EXPECT_EQ(shownPage, 0);
    EXPECT_EQ(score.Stave(1).objects[1].note.d, durMinim);
    EXPECT_TRUE(window_->Modified());
    // The page of the last OK opens next time.
    EditProperties(window_->Context(), [&](QDialog& d) {
        shownPage = dynamic_cast<TNoteAttForm&>(d).Page();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(shownPage, 2);
    // Takes back records until the count is where it was before the dialogs. The loop depends on
    // Undo lowering UndoCount each time.
    while (UndoCount > undoBefore)
        Undo(score, session);
    EXPECT_TRUE(StaveRecordBytes(score, 1) == before);
}

TEST_F(PropertyCommandTest, PropertiesWithoutAFocusEditTheStaveAsOneUndoStep)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    Type("c ");
    // Focus object 0 means none, as objects count from 1, so the command falls back to the stave's
    // own dialog.
    session.FocusObject = 0;
    window_->SetModified(false);
    const auto before = StaveRecordBytes(score, 1);
    const int undoBefore = UndoCount;
    EXPECT_FALSE(EditProperties(window_->Context(), [](QDialog& d) {
        dynamic_cast<Tbindform&>(d).SetStaveName("Piccolo");
        return int(QDialog::Rejected);
    }));
    EXPECT_EQ(UndoCount, undoBefore);
    EXPECT_TRUE(StaveRecordBytes(score, 1) == before);

    EXPECT_TRUE(EditProperties(window_->Context(), [](QDialog& d) {
        auto& form = dynamic_cast<Tbindform&>(d);
        form.SetStaveName("Piccolo");
        form.SetTranspose(12);
        return int(QDialog::Accepted);
    }));
    EXPECT_EQ(score.Stave(1).sname.str(), "Piccolo");
    EXPECT_EQ(score.Stave(1).xpose, 12);
    EXPECT_TRUE(window_->Modified());
    // Name and transposition were both changed, yet one record is written, so the single Undo
    // below must bring back the full stave record.
    EXPECT_EQ(UndoCount, undoBefore + 1);
    Undo(score, session);
    EXPECT_TRUE(StaveRecordBytes(score, 1) == before);
}

// A block of mixed kinds first brings up the question which kind to alter, then the dialog of that
// kind. The selection is cut down to the chosen kind, and the notes are left out of the edit.
TEST_F(PropertyCommandTest, ABlockOfSeveralKindsAsksWhichAndKeepsOnlyThatKind)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    Type("\x11 c d ");   // a clef and two notes
    ASSERT_EQ(score.Stave(1).nobj, 3);
    // Entry 0 is a blank filler, so the real entries start at 1 as the stave's objects do. With
    // three objects the vector holds four entries while SelectionCount is 3, and the count has to
    // be set by hand.
    session.Selection.assign(1, TSelectionEntry{});
    for (int i = 1; i <= 3; ++i)
        session.Selection.push_back({1, std::uint8_t(i)});
    session.SelectionCount = 3;
    std::vector<std::string> asked;
    const bool confirmed = AlterSelectedAttributes(window_->Context(), [&](QDialog& d) {
        asked.push_back(d.objectName().toStdString());
        // The same callback is called for both dialogs. The pointer cast picks out the question,
        // and whatever comes after it must be the clef dialog.
        if (auto* ask = dynamic_cast<Ttypeselect*>(&d)) {
            // Buttons are enabled for the kinds that the block holds: notes and clefs here, but no
            // text.
            EXPECT_TRUE(ask->button("ButNotes")->isEnabled());
            EXPECT_TRUE(ask->button("ButClefs")->isEnabled());
            EXPECT_FALSE(ask->button("ButText")->isEnabled());
            ask->button("ButClefs")->click();
            // The click has already set the dialog's result, so it can be handed back although the
            // dialog was never run.
            return ask->result();
        }
        auto& form = dynamic_cast<Tclefattr&>(d);
        form.SetClefType(ckAlto);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(asked, (std::vector<std::string>{"Ttypeselect", "Tclefattr"}));
    // One of the three selected objects is a clef, so one entry remains.
    EXPECT_EQ(session.SelectionCount, 1);
    int clefs = 0;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        if (score.Stave(1).objects[i].typ == otClef) {
            EXPECT_EQ(score.Stave(1).objects[i].clef.clef, ckAlto);
            ++clefs;
        }
    // Without this count the loop would also pass on a stave that had lost its clef.
    EXPECT_EQ(clefs, 1);

    // Cancelling the question edits nothing.
    session.Selection.assign(1, TSelectionEntry{});
    // The first command left one entry in the selection, so the block of three is built again
    // before the cancel is tried.
    for (int i = 1; i <= 3; ++i)
        session.Selection.push_back({1, std::uint8_t(i)});
    session.SelectionCount = 3;
    const auto before = StaveRecordBytes(score, 1);
    EXPECT_FALSE(AlterSelectedAttributes(window_->Context(), [](QDialog&) { return int(QDialog::Rejected); }));
    EXPECT_TRUE(StaveRecordBytes(score, 1) == before);
}

// The dialog's answer goes into the pending object and from there into the stave with Space. Up to
// that key press no undo record is written and nothing is selected.
TEST_F(PropertyCommandTest, AddTimeSignatureAsksItsDialogAndKeepsTheAnswerInHand)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    // Raised from the fixture's 1, the level at which the box on how to complete a clef comes up
    // in the last test.
    settings_.UserLevel = 3;
    const int undoBefore = UndoCount;
    EXPECT_TRUE(PlaceWithDialog(window_->Context(), otTimesig, [](QDialog& d) {
        auto& form = dynamic_cast<Ttimesigdialog&>(d);
        // A new time signature starts at 4/4, so the 6 and 8 found below must come from the choice
        // made here.
        EXPECT_EQ(form.GetUpperNumber(), 4);
        EXPECT_EQ(form.GetLowerNumber(), 4);
        form.group("rgCommontypes")->SetItemIndex(4);   // 6/8
        return int(QDialog::Accepted);
    }));
    ASSERT_TRUE(session.ObjectPending);
    EXPECT_EQ(session.PendingObject.typ, otTimesig);
    EXPECT_EQ(session.PendingObject.timesig.top, 6);
    EXPECT_EQ(session.PendingObject.timesig.bot, 8);
    EXPECT_EQ(session.SelectionCount, 0);
    EXPECT_EQ(UndoCount, undoBefore);
    Type(" ");
    ASSERT_EQ(score.Stave(1).nobj, 1);
    EXPECT_EQ(score.Stave(1).objects[1].timesig.top, 6);

    // Add > Clef cancelled: nothing goes in hand.
    EXPECT_FALSE(PlaceWithDialog(window_->Context(), otClef, [](QDialog&) { return int(QDialog::Rejected); }));
    // An empty hand reads as otNothing, so a cancelled dialog has left no half-made clef behind.
    EXPECT_EQ(session.PendingObject.typ, otNothing);
}

// The ghost the dialog opened over is erased as it was drawn: a time
// signature changed from 4/4 to 6/8, or a key signature from one sharp to
// one flat, moves on with Ctrl+Right and leaves nothing of itself behind.
TEST_F(PropertyCommandTest, ADialogsAnswerLeavesNoTraceOfTheGhostItOpenedOver)
{
    EditSession& session = window_->Session();
    settings_.UserLevel = 3;
    // The left edge of what the page shows in the putative colour.
    auto ghostLeft = [this] {
        // Goes through the page column by column from the left, so the first pixel found in the
        // putative colour gives the smallest x. -1 means that the page shows none.
        const QImage& page = window_->PageImage().PageBitmap();
        for (int x = 0; x < page.width(); ++x)
            for (int y = 0; y < page.height(); ++y)
                if (PixelColour(page, x, y) == window_->Settings().PutativeColour)
                    return x;
        return -1;
    };
    // Arrow keys and Esc have no character that Type could carry, so they are sent by key code.
    auto send = [this](Qt::Key key, Qt::KeyboardModifiers mods) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, mods);
            QApplication::sendEvent(window_.data(), &event);
        }
    };
    struct Case {
        int type;
        std::function<void(QDialog&)> change;
    };
    const std::vector<Case> cases = {
        {otTimesig, [](QDialog& d) { dynamic_cast<Ttimesigdialog&>(d).group("rgCommontypes")->SetItemIndex(4); }},
        {otKeysig, [](QDialog& d) { d.findChild<TRadioGroup*>("rgtype")->SetItemIndex(0); }}};
    for (const Case& c : cases) {
        ASSERT_TRUE(PlaceWithDialog(window_->Context(), c.type, [&](QDialog& d) {
            // The change makes the ghost look different from the one drawn when the dialog opened.
            // Erasing by the new look would leave parts of the old one on the page.
            c.change(d);
            return int(QDialog::Accepted);
        })) << c.type;
        ASSERT_TRUE(session.ObjectPending);
        const int left = ghostLeft();
        // A ghost has to be visible first; with -1 here the comparison after the move would prove
        // nothing.
        ASSERT_GE(left, 0) << c.type;
        send(Qt::Key_Right, Qt::ControlModifier);
        // A leftover of the ghost at its old place would keep the leftmost x at or below `left`,
        // so a larger value shows that the old drawing has gone.
        EXPECT_GT(ghostLeft(), left) << c.type;
        send(Qt::Key_Escape, Qt::NoModifier);
        EXPECT_FALSE(session.ObjectPending);
        // After Esc no pixel of the putative colour may remain, which also gives the next case a
        // clean page to measure.
        EXPECT_EQ(ghostLeft(), -1) << c.type;
    }
}

// Runs the tuplet command twice on the same three notes: cancelled from two quavers, then
// confirmed with the crotchet in the block. It follows the beam offer, the notes written, the undo
// count and the return to music mode.
TEST_F(PropertyCommandTest, InsertTupletsOffersBeamsForQuaversAndACancelWritesNothing)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    // A crotchet, then two quavers 120 pixels apart.
    for (const int x : {200, 320, 440})
        small_score::AddNote(score, 1, x, 0, x == 200 ? durCrotchet : durQuaver);
    // Selects two objects by their numbers on stave 1, behind the blank entry 0.
    const auto selectTwo = [&session](int a, int b) {
        session.Selection.assign(1, TSelectionEntry{});
        session.Selection.push_back({1, std::uint8_t(a)});
        session.Selection.push_back({1, std::uint8_t(b)});
        session.SelectionCount = 2;
    };
    window_->SetMode(emMultiSelect);
    selectTwo(2, 3);
    window_->SetModified(false);
    const auto before = StaveRecordBytes(score, 1);
    const int undoBefore = UndoCount;
    bool beamOffered = false;
    EXPECT_FALSE(InsertTuplets(window_->Context(), [&](QDialog& d) {
        auto& form = dynamic_cast<TFormTuplet&>(d);
        // The dialog proposes a triplet, 3 in the time of 2. The note count is then set to 4, so
        // that a cancel which still wrote something would show in the record.
        EXPECT_EQ(form.GetNoteCount(), 3);
        EXPECT_EQ(form.GetPlayedInTimeOf(), 2);
        // Offered means that the box can be used and is already ticked.
        beamOffered = form.beamedBox()->isEnabled() && form.GetBeamed();
        form.SetNoteCount(4);
        return int(QDialog::Rejected);
    }));
    EXPECT_TRUE(beamOffered);
    EXPECT_TRUE(StaveRecordBytes(score, 1) == before);
    EXPECT_EQ(UndoCount, undoBefore);
    EXPECT_FALSE(window_->Modified());
    // The command leaves block mode even when cancelled, so the mode has to be set again before
    // the second run.
    EXPECT_EQ(session.EditMode, emMusic);

    // From the crotchet no beam is offered; OK writes the notes as one edit.
    window_->SetMode(emMultiSelect);
    // Object 1 is the crotchet at x 200 and object 2 the quaver at x 320.
    selectTwo(2, 1);
    EXPECT_TRUE(InsertTuplets(window_->Context(), [&](QDialog& d) {
        auto& form = dynamic_cast<TFormTuplet&>(d);
        // Joined with "or", unlike the first run: for the offer to count as absent, the box must
        // be both disabled and unticked.
        beamOffered = form.beamedBox()->isEnabled() || form.GetBeamed();
        return int(QDialog::Accepted);
    }));
    EXPECT_FALSE(beamOffered);
    // Two notes put in, and the tuplet's bracket and number over the three.
    EXPECT_EQ(score.Stave(1).nobj, 7);
    int notes = 0;
    int numbers = 0;
    for (int i = 1; i <= score.Stave(1).nobj; ++i) {
        // A comparison adds 1 when it holds. The 3 notes from the start and the 2 put in give 5,
        // and with bracket and number the stave comes to 7 objects.
        notes += score.Stave(1).objects[i].typ == otNote;
        numbers += score.Stave(1).objects[i].typ == otSymbolRow && score.Stave(1).objects[i].sy == TupletDigitCode(3);
    }
    EXPECT_EQ(notes, 5);
    EXPECT_EQ(numbers, 1);
    // The cancelled run wrote no record, so the count taken before it still serves, and the four
    // new objects together make one step.
    EXPECT_EQ(UndoCount, undoBefore + 1);
    EXPECT_TRUE(window_->Modified());
    EXPECT_EQ(session.EditMode, emMusic);
    // Both block commands have their buttons on the block tool bar.
    QToolBar* block = window_->ToolBars()->ToolBar("toolbarblockactions");
    ASSERT_TRUE(block);
    for (const char* button : {"tbtuplet", "tbChgAttr"})
        EXPECT_TRUE(block->findChild<QWidget*>(button)) << button;
}

// Runs the beam command by its action name on two selected quavers. Both notes are altered, but a
// single Undo must restore the stave record.
TEST_F(PropertyCommandTest, CrossStaveBeamOfTheBlockToolBarIsOneEdit)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    small_score::AddNote(score, 1, 200, 0, durQuaver);
    small_score::AddNote(score, 1, 320, 2, durQuaver);
    window_->SetMode(emMultiSelect);
    session.Selection.assign(1, TSelectionEntry{});
    session.Selection.push_back({1, 1});
    session.Selection.push_back({1, 2});
    session.SelectionCount = 2;
    // As choosing the second note with the mouse enables it.
    window_->Commands().SetEnabled("acCrossStaveBeam", true);
    window_->SetModified(false);
    const auto before = StaveRecordBytes(score, 1);
    const int undoBefore = UndoCount;
    ASSERT_TRUE(window_->Commands().Run("acCrossStaveBeam"));
    // The beam links hold object numbers: note 1 names 2 as its right neighbour, and note 2 names
    // 1 as its left.
    EXPECT_EQ(score.Stave(1).objects[1].note.b_rt, 2);
    EXPECT_EQ(score.Stave(1).objects[2].note.b_lf, 1);
    EXPECT_EQ(UndoCount, undoBefore + 1);
    EXPECT_TRUE(window_->Modified());
    EXPECT_EQ(session.EditMode, emMusic);
    Undo(score, session);
    EXPECT_TRUE(StaveRecordBytes(score, 1) == before);
    QToolBar* block = window_->ToolBars()->ToolBar("toolbarblockactions");
    ASSERT_TRUE(block);
    for (const char* button : {"tbCrossstavebeam", "tbbeamtremulo"})
        EXPECT_TRUE(block->findChild<QWidget*>(button)) << button;
}

// Puts one object of each listed kind on the stave in turn, opens its real dialog and closes it
// with Esc. Merely opening a dialog and filling its fields must not write anything back.
TEST_F(PropertyCommandTest, EscInTheDialogOfEveryKindChangesNothingAndWritesNoUndoRecord)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    struct Case {
        const char* what;
        TObjectType type;
        const char* dialog;
    };
    const Case cases[] = {
        {"clef", otClef, "Tclefattr"},
        {"key signature", otKeysig, "TKeysigDialog"},
        {"time signature", otTimesig, "Ttimesigdialog"},
        {"note", otNote, "TNoteAttForm"},
        {"accidental", otAccidental, "Taccidattform"},
        {"tempo mark", otTempo, "Ttempodialog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Setting the count to 0 empties the stave, so the object appended next is number 1 in
        // each case and the focus below points at it.
        score.Stave(1).nobj = 0;
        TScoreObject& o = small_score::Append(score, 1, c.type, 200);
        o.y = score.Stave(1).sy;
        // 3/4 differs from the 4/4 that a new time signature starts with, so a dialog that wrote
        // back its starting values would show in the record.
        if (c.type == otTimesig)
            o.timesig = {3, 4, 0, 0};
        session.FocusStave = 1;
        session.FocusObject = 1;
        window_->SetModified(false);
        const auto before = StaveRecordBytes(score, 1);
        const int undoBefore = UndoCount;
        // EditProperties giving false would not tell a cancelled dialog from none at all; the
        // recorded name proves that the right one opened.
        std::string shown;
        // The dialog really shows; Esc closes it.
        EXPECT_FALSE(EditProperties(window_->Context(), [&](QDialog& d) {
            shown = d.objectName().toStdString();
            // Queued before exec, so it fires once the dialog's own loop is running. With the
            // dialog as context, the call is dropped if the dialog has gone by then.
            QTimer::singleShot(0, &d, [&d] { QTest::keyClick(&d, Qt::Key_Escape); });
            return d.exec();
        }));
        EXPECT_EQ(shown, c.dialog);
        EXPECT_TRUE(StaveRecordBytes(score, 1) == before);
        EXPECT_EQ(UndoCount, undoBefore);
        EXPECT_FALSE(window_->Modified());
    }
}

// Tries each object type both as a selected object and as the one in hand, and compares the name
// of the dialog that opens with the table. A kind missing from the table is expected to open none.
TEST_F(PropertyCommandTest, EachKindOpensItsOwnDialogAndTheOthersNone)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const std::map<int, std::string> dialogs = {
        {otClef, "Tclefattr"},         {otKeysig, "TKeysigDialog"},     {otTimesig, "Ttimesigdialog"},
        {otNote, "TNoteAttForm"},      {otAccidental, "Taccidattform"}, {otTempo, "Ttempodialog"},
        {otLine, "TLineDialog"},       {otCurve, "TCurvattDlg"},        {otOther, "Twigdlg"},
        {otHairpin, "THairattrdlg"},   {otPageText, "TTextAttDialog"},  {otHeadertext, "TTextAttDialog"},
        {otFootertext, "TTextAttDialog"}, {otFulltext, "TTextAttDialog"},
    };
    for (int type = 0; type < ObjectTypeCount; ++type) {
        for (const bool pending : {false, true}) {
            SCOPED_TRACE(std::string(ObjectKind(type).name) + (pending ? " in hand" : " selected"));
            score.Stave(1).nobj = 0;
            // Append gives a reference to the new object, whose height is set to that of the
            // stave.
            small_score::Append(score, 1, TObjectType(type), 200).y = score.Stave(1).sy;
            session.Selection.assign(1, TSelectionEntry{});
            session.Selection.push_back({1, 1});
            session.SelectionCount = 1;
            if (pending)
                session.PendingObject = score.Stave(1).objects[1];
            std::string shown;
            // The result is false both for a rejected dialog and for a kind without one, so the
            // check rests on the name in `shown`, which stays empty if the callback is not called.
            EXPECT_FALSE(RunKindDialog(window_->EditedScore(), window_->Session(), window_->Edit(), window_->ChangeSettings(), window_, type, pending, [&](QDialog& d) {
                shown = d.objectName().toStdString();
                return int(QDialog::Rejected);
            }));
            const auto it = dialogs.find(type);
            // A text in hand opens no dialog.
            const bool hasDialog = it != dialogs.end() && !(pending && it->second == "TTextAttDialog");
            EXPECT_EQ(shown, hasDialog ? it->second : "");
        }
    }
    session.SelectionCount = 0;
    session.Selection.assign(1, TSelectionEntry{});
}

// The block action is given no callback, so its dialogs run for real and AnswerModals works them
// by their buttons. Both clefs change in one undo step.
TEST_F(PropertyCommandTest, TheBlocksAlterAttributesOpensTheKindsDialogAndWritesOneUndoStep)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    Type("\x11 c \x11 ");   // two clefs and a note
    ASSERT_EQ(score.Stave(1).nobj, 3);
    window_->SetMode(emMultiSelect);
    session.Selection.assign(1, TSelectionEntry{});
    for (int i = 1; i <= 3; ++i)
        session.Selection.push_back({1, std::uint8_t(i)});
    session.SelectionCount = 3;
    window_->SetModified(false);
    const auto before = StaveRecordBytes(score, 1);
    const int undoBefore = UndoCount;
    // The real dialogs show: the kind is asked, then the clefs' dialog.
    const auto clefsMadeBass = [](QDialog& d) {
        // Each dialog gets one answer, so one that matches neither branch would stay open. A
        // further dialog in this command needs a branch of its own here.
        if (auto* ask = qobject_cast<Ttypeselect*>(&d)) {
            ask->button("ButClefs")->click();
        } else if (auto* clefs = qobject_cast<Tclefattr*>(&d)) {
            clefs->SetClefType(ckBass);
            d.findChild<QPushButton*>("bbOK")->click();
        }
    };
    const std::vector<std::string> shown =
        AnswerModals([&] { RunBlockAction(window_->Context(), bmrAlterAttributes); }, clefsMadeBass);
    EXPECT_EQ(shown, (std::vector<std::string>{"Ttypeselect", "Tclefattr"}));
    int bass = 0;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        bass += score.Stave(1).objects[i].typ == otClef && score.Stave(1).objects[i].clef.clef == ckBass;
    // Both clefs have changed and the note between them is not touched.
    EXPECT_EQ(bass, 2);
    EXPECT_EQ(UndoCount, undoBefore + 1);
    EXPECT_TRUE(window_->Modified());
    EXPECT_EQ(session.EditMode, emMusic);
    Undo(score, session);
    EXPECT_TRUE(StaveRecordBytes(score, 1) == before);
}

// Two ways to the same dialog: the '?' key on a focused clef and the Attributes command with a
// clef in hand.
TEST_F(PropertyCommandTest, TheQuestionMarkAndTheAttributesButtonOpenTheDialogOfTheObject)
{
    EditSession& session = window_->Session();
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::function<void()> trigger;
    };
    const Case cases[] = {
        {"? on the focus clef",
         [&] {
             Type("\x11 ");   // a clef placed
             session.FocusStave = 1;
             session.FocusObject = 1;
             window_->Edit().focusSelected = true;
         },
         [&] { Type("?"); }},
        {"Attributes with a clef in hand",
         [&] { Type("\x11"); },
         [&] { window_->Commands().Run("acAttributes"); }},
    };
    // The cases share one window and their order counts: the second starts with the clef that the
    // first one placed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        // Preparation stays outside AnswerModals, so `shown` lists just what the trigger itself
        // opened.
        const std::vector<std::string> shown = AnswerModals(c.trigger, [](QDialog& d) { d.reject(); });
        EXPECT_EQ(shown, std::vector<std::string>{"Tclefattr"});
    }
}

// A command that would drop or replace the object in hand asks first
// (warning 924) and leaves it pending, to be completed or abandoned.
TEST_F(PropertyCommandTest, CommandsThatWouldDropTheObjectInHandAskFirst)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const char* const finishFirst = "Finish or abandon the provisional object first.";
    // Shown and active, so that the shortcuts act as they do for a user.
    window_->show();
    window_->activateWindow();
    // Shortcuts act only in an active window, so the test waits up to a minute for that before it
    // sends any key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.data(), 60000));
    window_->setFocus();
    Type("c ");   // a stored note: something to play
    ASSERT_EQ(score.Stave(1).nobj, 1);
    struct Case {
        const char* what;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"Add > Time signature", [this] { window_->Commands().Action("PlaceTimeSignature")->trigger(); }},
        {"Add > Key signature", [this] { window_->Commands().Action("PlaceKeysignature")->trigger(); }},
        {"Play (F2)", [this] { QTest::keyClick(window_.data(), Qt::Key_F2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Type("\x11");   // Ctrl+Q: a treble clef in hand
        ASSERT_TRUE(session.ObjectPending);
        // Cleared after the clef has been taken in hand, so the list holds what the command itself
        // shows.
        boxes_.clear();
        c.start();
        EXPECT_EQ(boxes_.texts(), std::vector<std::string>{finishFirst});
        EXPECT_TRUE(session.ObjectPending);
        EXPECT_EQ(session.PendingObject.typ, otClef);
        // The object in hand already counts in nobj: the stored note and the pending clef make 2.
        // Esc below takes the clef out again, so the next case starts from 1.
        EXPECT_EQ(score.Stave(1).nobj, 2);
        QTest::keyClick(window_.data(), Qt::Key_Escape);
        ASSERT_FALSE(session.ObjectPending);
    }
}

// The beginner's box after Add > Clef tells to press Space to complete the
// clef: Space (and Esc) are the clef's, not the box's.
TEST_F(PropertyCommandTest, SpaceWhileTheHowToCompleteBoxIsUpCompletesTheClef)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    // The box is a real modal window here.
    class ShownBoxes : public RecordingMessageBoxes {
    public:
        // Records the text as the base class does, then runs a real dialog that holds up the
        // caller until it closes, as a message box would.
        void Show(MessageKind kind, const std::string& caption, const std::string& text) override
        {
            RecordingMessageBoxes::Show(kind, caption, text);
            QDialog box;
            auto* ok = new QPushButton("OK", &box);
            QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
            // OK has the focus, so Space would by itself just press the button. The test needs
            // this, to see that the key reaches the clef as well.
            ok->setFocus();
            QTimer::singleShot(50, &box, [&box] {
                // Falls back to the box itself when no widget holds the focus.
                QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : &box;
                QTest::keyClick(keys, Qt::Key_Space);
            });
            // Left up if the key does not close it.
            QTimer::singleShot(1500, &box, [&box] { box.done(5); });
            shownResult = box.exec();
        }
        // Result of the last box. 5 is neither Accepted (1) nor Rejected (0), so it can only come
        // from the timeout above.
        int shownResult = -1;
    } boxes;
    const int count = score.Stave(1).nobj;
    ASSERT_TRUE(PlaceWithDialog(window_->Context(), otClef, [](QDialog&) { return int(QDialog::Accepted); }));
    // The texts are read from this test's own recorder and not from the fixture's `boxes_`.
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("press the spacebar to complete this clef"), std::string::npos);
    // Anything but 5 means that the key closed the box before the 1500 ms were over.
    EXPECT_NE(boxes.shownResult, 5);
    QTest::qWait(20);   // the key goes on once the command has ended
    EXPECT_FALSE(session.ObjectPending);
    ASSERT_EQ(score.Stave(1).nobj, count + 1);
    // The count was taken before the clef was in hand, and objects count from 1, so the new clef
    // is number count + 1.
    EXPECT_EQ(score.Stave(1).objects[count + 1].typ, otClef);
}

} // namespace
