#include "window/gui/note_editing.h"

#include "gui/small_score.h"

#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/primitives.h"
#include "model/selection.h"
#include "model/symbols.h"
#include "platform/paths.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/feedback.h"
#include "window/edit_state.h"
#include "window/gui/edit_modes.h"
#include "window/gui/score_window.h"
#include "window/gui/pending_object.h"
#include "window/gui/keyboard_movement.h"
#include "window/gui/pointer_focus.h"
#include "window/placing.h"
#include "model/undo_ring.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class RecordingFrame : public FrameServices {
public:
    void SetStatusDefaults(const std::string& text) override { statuses.push_back(text); }
    // A flashed word counts as shown when it goes up.
    void SetStatusFlash(const std::string& text, bool on) override
    {
        if (on)
            statuses.push_back(text);
    }
    std::vector<std::string> statuses;
};

class NoteEditWindowTest : public testing::Test {
protected:
    // The settings the window is handed.
    FrameSettings settings_;

protected:
    void SetUp() override
    {
        InstallStaveDrawers();
        InstallNoteDrawers();
        SetScoreWindowHooks({});
        SetFrame(&frame_);
        settings_.DefaultPageRecord = small_score::A4Page();
        settings_.DefaultStaveSize = 0.27;
        settings_.UserLevel = 2;
        // Warn-once boxes go by the frame's settings, as in the program.
        boxes_.SetWarnOnceOptions(&settings_);
        folder_ = fs::path(platform::DataFolder()) / "note_editing_test";
        fs::create_directories(folder_);
        const std::string file = (folder_ / "notes.scv").string();
        {
            Score score;
            EditSession session;
            small_score::Build(score, session, 2);
            ASSERT_TRUE(small_score::Write(score, session, file));
        }
        window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
        for (int waited = 0; waited < 3000 && !window_->Loaded(); waited += 10)
            QTest::qWait(10);
        ASSERT_TRUE(window_->Loaded());
        window_->ChangeSettings().AudioClick = 0;
        Score& score = window_->EditedScore();
        ASSERT_EQ(score.NStaves, 4);
        // The clefs as placing leaves them, with their glyphs, so that the
        // staves' extents cover them.
        for (int n = 1; n <= score.NStaves; ++n) {
            for (int i = 1; i <= score.Stave(n).nobj; ++i)
                if (score.Stave(n).objects[i].typ == otClef)
                    score.Stave(n).objects[i].sy = ClefCode(score.Stave(n).objects[i].clef);
            RecalcStaveExtents(score, score.Stave(n));
        }
        boxes_.clear();
    }
    void TearDown() override
    {
        if (window_)
            delete window_.data();
        SetFrame(nullptr);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    TMDIChild& W() { return *window_; }

    // The first note of the stave at or right of x.
    int NoteFrom(int stave, int x) const
    {
        const TStave& s = window_->EditedScore().Stave(stave);
        for (int i = 1; i <= s.nobj; ++i)
            if (s.objects[i].typ == otNote && s.objects[i].x >= x)
                return i;
        return 0;
    }
    void Focus(int stave, int index)
    {
        EditSession& session = W().Session();
        session.FocusStave = stave;
        session.FocusObject = index;
        window_->Edit().focusSelected = true;
        session.PendingObject = W().EditedScore().Stave(stave).objects[index];
    }

    // The page as a full redraw leaves it, with the focus highlight on top.
    QImage FreshPageWithHighlight()
    {
        W().PageImage().drawall(1);
        DrawFocusHighlight(W().Settings().EditColour, false);
        return W().PageImage().PageBitmap().copy();
    }

    RecordingFrame frame_;
    RecordingMessageBoxes boxes_;
    fs::path folder_;
    QPointer<TMDIChild> window_;
};

// A focus edit redraws what it changed as a full redraw would draw it, with
// nothing of the old drawing left behind.
TEST_F(NoteEditWindowTest, FocusEditsLeaveThePageAsAFullRedrawWould)
{
    struct Case {
        const char* name;
        std::function<void(TMDIChild&)> edit;
    };
    const std::vector<Case> cases = {
        {"value", [](TMDIChild& w) { SetFocusNoteValue(w.Context(), 1); }},
        {"move right", [](TMDIChild& w) { MoveFocusBy(w.Context(), 6, 0); }},
        {"octave up", [](TMDIChild& w) { MoveFocusVertically(w.Context(), true); }},
        {"letter", [](TMDIChild& w) { FocusNoteFromLetter(w.Context(), 'F'); }},
        {"dots", [](TMDIChild& w) { CycleFocusArticulation(w.Context(), '.'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        W().PageImage().drawall(1);
        Focus(2, NoteFrom(2, 200));
        DrawFocusHighlight(W().Settings().EditColour, false);
        const int undoBefore = UndoCount;
        W().SetModified(false);

        c.edit(W());
        const QImage edited = W().PageImage().PageBitmap().copy();
        EXPECT_GT(UndoCount, undoBefore);
        EXPECT_TRUE(W().Modified());
        EXPECT_TRUE(edited == FreshPageWithHighlight());
    }
}

TEST_F(NoteEditWindowTest, ValueChangeIsUndoneByOneStep)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int i = NoteFrom(1, 130);
    Focus(1, i);
    SetFocusNoteValue(W().Context(), 6);
    EXPECT_EQ(score.Stave(1).objects[i].note.d, durSemiquaver);
    Undo(score, session);
    EXPECT_EQ(score.Stave(1).objects[i].note.d, durCrotchet);
}

TEST_F(NoteEditWindowTest, AttributeToggleFlashesItsWord)
{
    Score& score = window_->EditedScore();
    const int i = NoteFrom(1, 130);
    Focus(1, i);
    W().SetModified(false);
    ToggleFocusAttribute(W().Context(), 'G');
    EXPECT_EQ(frame_.statuses, (std::vector<std::string>{"Local"}));
    EXPECT_TRUE(W().Modified());
    ToggleFocusAttribute(W().Context(), 'Y');
    EXPECT_TRUE(score.Stave(1).objects[i].has(oaInvisible));
    EXPECT_EQ(frame_.statuses.back(), "Invisible");
}

// Beaming the selection when it holds one note runs the window's beam key.
TEST_F(NoteEditWindowTest, SingleSelectedNoteIsBeamedBack)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int a = NoteFrom(1, 130);
    const int b = NoteFrom(1, 131);
    for (int i : {a, b}) {
        score.Stave(1).objects[i].note.d = durQuaver;
        score.Stave(1).objects[i].note.s = stemUp;
        score.Stave(1).objects[i].note.showTail = 1;
    }
    session.Selection.assign(2, TSelectionEntry{});
    session.Selection[1] = TSelectionEntry{1, std::uint8_t(b)};
    session.SelectionCount = 1;
    BeamSelectedNotes(score, session);
    EXPECT_EQ(score.Stave(1).objects[b].note.b_lf, a);
    EXPECT_EQ(score.Stave(1).objects[a].note.b_rt, b);
}

TEST_F(NoteEditWindowTest, PendingNoteEditsKeepTheDefaultsApart)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const TNoteData defaults = NoteDefaults;
    session.InsertX = 250;
    NoteFromLetter(score, session, window_->Edit(), 'C', false);
    ASSERT_TRUE(session.ObjectPending);
    CyclePendingDots(W().Context());
    CyclePendingStaccato(W().Context());
    EXPECT_EQ(session.PendingObject.note.dots, 1);
    EXPECT_EQ(session.PendingObject.note.stac, 1);
    EXPECT_EQ(score.Stave(1).objects[PendingSlot(score, session)].note.dots, 1);
    EXPECT_EQ(NoteDefaults.dots, defaults.dots);

    SetNoteValue(W().Context(), durMinim);
    EXPECT_EQ(session.PendingObject.note.d, durMinim);
    EXPECT_EQ(NoteDefaults.d, durMinim);
}

// A pending quaver beamed back to the placed quaver before it lets go of
// its partner when it is dropped, becomes its accidental or moves to the
// next system: one edit, whose record is the note's undo step written when
// it was beamed (it holds the partner as it was), and the one repaint leaves
// the page as a full redraw (with the ghost of what is still in hand) would
// draw it. A key that starts another kind (Ctrl+Q) places the note first, beamed
// to its partner.
TEST_F(NoteEditWindowTest, PendingStepsThatLetGoOfABeamPartnerAreOneEditAndOneRepaint)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    struct Case {
        const char* name;
        std::function<void(TMDIChild&)> step;
    };
    const std::vector<Case> cases = {
        {"Esc", [](TMDIChild& w) { AbandonCurrentAction(w.Context()); }},
        {"sharp", [](TMDIChild& w) { StartSharp(w.EditedScore(), w.Session(), w.Edit()); }},
        {"next system", [](TMDIChild& w) { StepSystem(w.Context(), 1); }},
    };
    // A quaver A in hand, beamed back to the quaver placed before it: the
    // partner's index.
    const auto beamedInHand = [&] {
        session.CurStave = 1;
        const int partner = NoteFrom(1, 195);
        TNoteData& p = score.Stave(1).objects[partner].note;
        p.d = durQuaver;
        p.s = stemUp;
        p.showTail = 1;
        session.InsertX = 228;
        NoteDefaults.d = durQuaver;
        NoteDefaults.s = stemUp;
        NoteFromLetter(score, session, window_->Edit(), 'A', false);
        ToggleBeamKey(W().Context());
        return partner;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int partner = beamedInHand();
        ASSERT_TRUE(session.ObjectPending);
        ASSERT_EQ(session.PendingObject.note.b_lf, partner);
        ASSERT_EQ(score.Stave(1).objects[partner].note.b_rt, PendingSlot(score, session));
        W().PageImage().drawall(1);
        DrawToolGhost(score, session, true);
        W().SetModified(false);
        const int undoBefore = UndoCount;

        c.step(W());
        const QImage stepped = W().PageImage().PageBitmap().copy();
        EXPECT_EQ(score.Stave(1).objects[partner].note.b_rt, 0);
        EXPECT_EQ(UndoCount, undoBefore);
        EXPECT_TRUE(W().Modified());
        W().PageImage().drawall(1);
        if (session.ObjectPending)
            DrawToolGhost(score, session, true);
        EXPECT_TRUE(stepped == W().PageImage().PageBitmap());

        if (session.ObjectPending)
            AbandonCurrentAction(W().Context());
        session.ObjectPending = false;
        window_->Edit().placing = false;
    }

    const int beamedTo = beamedInHand();
    ASSERT_EQ(session.PendingObject.note.b_lf, beamedTo);
    const int x = session.PendingObject.x;
    StartClef(score, session, window_->Edit(), W().Settings());
    // Placed, the stave packed: the note stands at its x, beamed back.
    const TStave& stave = score.Stave(1);
    int placed = 0;
    for (int i = 1; i <= stave.nobj; ++i)
        if (stave.objects[i].typ == otNote && stave.objects[i].x == x)
            placed = i;
    ASSERT_NE(placed, 0) << "the note is placed";
    const int partner = NoteFrom(1, 195);
    EXPECT_EQ(stave.objects[placed].note.b_lf, partner);
    EXPECT_EQ(stave.objects[partner].note.b_rt, placed);
    EXPECT_TRUE(session.ObjectPending);
    EXPECT_EQ(session.PendingObject.typ, otClef);
    AbandonCurrentAction(W().Context());
}

// Ctrl+Page Down with a note in hand: the note goes along to the next
// system's stave with its reserved slot; dropping it there afterwards loses
// nothing of either stave.
TEST_F(NoteEditWindowTest, ANoteInHandTakesItsSlotToTheNextSystem)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    session.CurStave = 1;
    session.InsertX = 250;
    const int first = score.Stave(1).nobj;
    const int next = score.Stave(3).nobj;
    const TScoreObject last = score.Stave(3).objects[next];
    NoteFromLetter(score, session, window_->Edit(), 'C', false);
    ASSERT_TRUE(session.ObjectPending);
    StepSystem(W().Context(), 1);
    ASSERT_EQ(session.CurStave, 3);
    EXPECT_TRUE(session.ObjectPending);
    EXPECT_EQ(score.Stave(1).nobj, first);
    EXPECT_EQ(score.Stave(3).nobj, next + 1);
    AbandonCurrentAction(W().Context());
    EXPECT_FALSE(session.ObjectPending);
    EXPECT_EQ(score.Stave(1).nobj, first);
    EXPECT_EQ(score.Stave(3).nobj, next);
    EXPECT_EQ(std::memcmp(&score.Stave(3).objects[next], &last, sizeof last), 0);
}

TEST_F(NoteEditWindowTest, PageDownCompletesThePendingNoteAndStaysOnThePage)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    session.CurStave = 3;
    session.InsertX = 250;
    const int before = score.Stave(3).nobj;
    NoteFromLetter(score, session, window_->Edit(), 'C', false);
    ASSERT_TRUE(session.ObjectPending);
    MoveToStaveBy(W().Context(), 1);
    EXPECT_FALSE(session.ObjectPending);
    EXPECT_EQ(score.Stave(3).nobj, before + 1);
    EXPECT_EQ(session.CurStave, 4);

    // Stave 4 is the last of the page: Page Down stays.
    const int undo = UndoCount;
    MoveToStaveBy(W().Context(), 1);
    EXPECT_EQ(session.CurStave, 4);
    EXPECT_EQ(UndoCount, undo);
    MoveToStaveBy(W().Context(), -1);
    EXPECT_EQ(session.CurStave, 3);
}

} // namespace
