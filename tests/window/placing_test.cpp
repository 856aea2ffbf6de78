/*
 * Exercises the helpers behind entering an object by key and pointer: the cycles that repeated
 * keys step through, the slot reserved on a stave while an object is pending, the conditions for
 * automatic saving and a few stave queries. SetPlacing(true) appends one blank slot to the current
 * stave, the pending object is copied into it while placing goes on, and SetPlacing(false) ends
 * placing but leaves the slot for DropReservedSlot. The tests work on the fixture's one stave,
 * with the pending object held in the session and further flags in edit_, so a test that starts
 * placing repeatedly has to end it and drop the slot each time.
 */
#include "model/score_fixture.h"

#include "model/frame.h"
#include "model/recording_boxes.h"
#include "support/field_value.h"
#include "window/edit_state.h"
#include "window/placing.h"
#include "model/score_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class PlacingTest : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        ResetEditState(edit_, FrameSettings{});
        // Cleared for each test because placing works on these defaults, and one test below sets
        // linc to a nonzero value.
        NoteDefaults = TNoteData{};
        session.Window().SetModified(false);
        MakeOneStave(100, 25, 700);
        session.CurStave = 1;
    }
    void TearDown() override
    {
        session.Window().SetModified(false);
        ResetEditState(edit_, FrameSettings{});
        ScoreTest::TearDown();
    }
    RecordingMessageBoxes boxes_;
    TEditState edit_;
};

TEST_F(PlacingTest, RepeatedKeysStepThroughTheirCycles)
{
    // Values wrap at both ends.
    EXPECT_EQ(ShorterValue(durQuaver), durSemiquaver);
    // The shortest value wraps round to the longest, and LongerValue makes the same jump the other
    // way.
    EXPECT_EQ(ShorterValue(durHemidemisemiquaver), durBreve);
    EXPECT_EQ(LongerValue(durQuaver), durCrotchet);
    EXPECT_EQ(LongerValue(durBreve), durHemidemisemiquaver);

    // Each list is a chain in which every kind must lead to the next. The first two end on their
    // starting kind to prove the wrap; the last shows that a clef outside the short cycle leads
    // back to treble.
    struct ClefCase {
        bool allClefs;
        std::vector<int> kinds;
    };
    const ClefCase clefCases[] = {
        {true, {ckTreble, ckBass, ckAlto, ckTenor, ckPercussion1, ckPercussion2, ckTreble}},
        {false, {ckTreble, ckBass, ckTreble}},
        {false, {ckAlto, ckTreble}},
    };
    for (const ClefCase& c : clefCases)
        for (std::size_t i = 0; i + 1 < c.kinds.size(); ++i)
            EXPECT_EQ(NextClefKind(c.kinds[i], c.allClefs), c.kinds[i + 1]) << c.kinds[i];

    // Feeds each result back into the function and returns the start value plus one entry per
    // step, so a cycle of five kinds needs five steps to show its return to the start.
    auto walk = [](auto next, int start, int steps) {
        std::vector<int> seen{start};
        for (int i = 0; i < steps; ++i)
            seen.push_back(next(seen.back()));
        return seen;
    };
    EXPECT_EQ(walk([](int k) { return NextSharpKind(k, false); }, 1, 5), (std::vector<int>{1, -1, 0, 2, -2, 1}));
    // The flag extends the cycle with 3, -3, 4 and -4 after the double accidentals, so it takes
    // nine steps instead of five to come round.
    EXPECT_EQ(walk([](int k) { return NextSharpKind(k, true); }, 1, 9),
              (std::vector<int>{1, -1, 0, 2, -2, 3, -3, 4, -4, 1}));
    EXPECT_EQ(walk([](int k) { return NextQuarterToneKind(k, 1); }, 3, 4), (std::vector<int>{3, 4, -4, -3, 3}));
    EXPECT_EQ(walk([](int k) { return NextQuarterToneKind(k, -1); }, -3, 4), (std::vector<int>{-3, -4, 4, 3, -3}));
    // A kind outside the quarter-tone cycle enters it at 3 going forwards and at -3 going
    // backwards.
    EXPECT_EQ(NextQuarterToneKind(1, 1), 3);
    EXPECT_EQ(NextQuarterToneKind(0, -1), -3);

    // S on a sharp doubles it, V on a flat doubles it, else the key's kind.
    EXPECT_EQ(AccidentalKeyKind(1, 1), 2);
    EXPECT_EQ(AccidentalKeyKind(-1, -1), -2);
    // Doubling does not build up: the sharp key on a double sharp gives a plain sharp again.
    EXPECT_EQ(AccidentalKeyKind(2, 1), 1);
    EXPECT_EQ(AccidentalKeyKind(1, 0), 0);

    EXPECT_EQ(SpacingStep(1), 12);
    EXPECT_EQ(SpacingStep(3), 27);
    EXPECT_EQ(SpacingStep(5), 60);
}

TEST_F(PlacingTest, PlacingReservesOneBlankSlotAndEndingLeavesIt)
{
    Append(1, otNote, 40);
    NoteDefaults.linc = 3;
    // Leaves an old type in the buffer to show that starting to place clears it.
    session.PendingObject.typ = otClef;
    ASSERT_TRUE(SetPlacing(score, session, edit_, true));
    EXPECT_TRUE(session.ObjectPending);
    EXPECT_TRUE(edit_.placing);
    ASSERT_EQ(score.Stave(1).nobj, 2);
    EXPECT_EQ(PendingSlot(score, session), 2);
    EXPECT_EQ(session.PendingObject.typ, otNothing);
    EXPECT_EQ(score.Stave(1).objects[2].typ, otNothing);
    EXPECT_EQ(score.Stave(1).objects[2].sy, NoSymbol);

    // Switching on again reserves nothing more.
    ASSERT_TRUE(SetPlacing(score, session, edit_, true));
    EXPECT_EQ(score.Stave(1).nobj, 2);

    // The copy follows the buffer; ending keeps the slot for the caller.
    session.PendingObject.typ = otKeysig;
    CopyPendingToSlot(score, session);
    EXPECT_EQ(score.Stave(1).objects[2].typ, otKeysig);
    SetPlacing(score, session, edit_, false);
    EXPECT_FALSE(session.ObjectPending);
    EXPECT_EQ(NoteDefaults.linc, 0);
    EXPECT_EQ(score.Stave(1).nobj, 2);
    // Zero means that no slot is pending, although the stave still counts two objects until
    // DropReservedSlot takes the last one off and blanks it.
    EXPECT_EQ(PendingSlot(score, session), 0);
    DropReservedSlot(score, session);
    EXPECT_EQ(score.Stave(1).nobj, 1);
    EXPECT_EQ(score.Stave(1).objects[2].typ, otNothing);
}

TEST_F(PlacingTest, OnlyAPendingNoteTakesItsSlotBeforeItsGhostIsDrawn)
{
    Append(1, otNote, 40).y = 90;
    struct Case {
        const char* what;
        bool placing;
        TObjectType type;
        TObjectType slotAfter;   // what the stave's last slot holds afterwards
    };
    const Case cases[] = {
        {"a pending note fills the reserved slot", true, otNote, otNote},
        {"a pending clef leaves the slot to its own copy", true, otClef, otNothing},
        // Nothing pending: the last slot is a stored object, never a ghost's.
        {"without placing the last stored note stays", false, otNote, otNote},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer is filled after SetPlacing because starting to place clears it. In the last
        // case it is filled without placing, which shows that a note in the buffer is not enough
        // to overwrite a stored object.
        ClearObject(session.PendingObject);
        if (c.placing) {
            ASSERT_TRUE(SetPlacing(score, session, edit_, true));
        }
        session.PendingObject.typ = c.type;
        session.PendingObject.x = 60;
        session.PendingObject.y = 70;
        // Read after SetPlacing, so it is the reserved slot 2 when placing and the stored note in
        // slot 1 otherwise.
        const int last = score.Stave(1).nobj;
        PendingNoteIntoSlot(score, session, 60);
        EXPECT_EQ(score.Stave(1).objects[last].typ, c.slotAfter);
        // Expected heights: 70 copied from the pending note, 0 in a slot left blank for the clef,
        // and 90 for the stored note that must not be touched.
        EXPECT_EQ(Val(score.Stave(1).objects[last].y), c.placing && c.type == otNote ? 70 : c.placing ? 0 : 90);
        if (c.placing) {
            SetPlacing(score, session, edit_, false);
            DropReservedSlot(score, session);
        }
    }
}

TEST_F(PlacingTest, TheReservedSlotNeverPassesSlot251)
{
    for (int i = 0; i < AddLimit; ++i)
        Append(1, otNote, 30 + i);
    // 250 stored objects: the reserved slot is the 251st.
    ASSERT_TRUE(SetPlacing(score, session, edit_, true));
    EXPECT_EQ(score.Stave(1).nobj, MaxObjects);
    // Ending does not drop the slot, so the stave stays at 251 objects and the next attempt finds
    // no room.
    SetPlacing(score, session, edit_, false);

    // 251 already (a full stave and its slot): refused, nothing changes.
    const TScoreObject before = score.Stave(1).objects[MaxObjects];
    EXPECT_FALSE(SetPlacing(score, session, edit_, true));
    EXPECT_FALSE(session.ObjectPending);
    EXPECT_EQ(score.Stave(1).nobj, MaxObjects);
    // Compares the whole last object byte by byte, so a refusal that blanked or partly wrote the
    // slot would show up.
    EXPECT_EQ(std::memcmp(&score.Stave(1).objects[MaxObjects], &before, sizeof before), 0);
    EXPECT_EQ(boxes_.texts(MessageKind::Error), (std::vector<std::string>{"Stave too complex to add this object"}));
}

TEST_F(PlacingTest, AutomaticSaveWaitsOnlyForAModifiedScoreThatNoCommandIsChanging)
{
    session.EditMode = emMusic;
    session.FocusObject = -1;
    EXPECT_FALSE(CanAutoSave(session, edit_));   // not modified
    session.Window().SetModified(true);
    EXPECT_TRUE(CanAutoSave(session, edit_));
    // CanAutoSave also records its answer in autoSaveReady, so the flag is checked next to the
    // return value here and in the refused case below.
    EXPECT_TRUE(edit_.autoSaveReady);

    // What is in hand or under the pointer does not matter.
    struct Case {
        const char* what;
        void (*apply)(EditSession& session, TEditState& edit);
    };
    const Case states[] = {
        {"pending", [](EditSession& session, TEditState&) { session.ObjectPending = true; }},
        {"focus object", [](EditSession& session, TEditState&) { session.FocusObject = 3; }},
        {"focus selected", [](EditSession&, TEditState& edit) { edit.focusSelected = true; }},
        {"text mode", [](EditSession& session, TEditState&) { session.EditMode = emText; }},
    };
    for (const Case& c : states) {
        SCOPED_TRACE(c.what);
        c.apply(session, edit_);
        EXPECT_TRUE(CanAutoSave(session, edit_));
        // Puts the starting state back after each case, so that every condition is tested by
        // itself.
        session.ObjectPending = false;
        session.FocusObject = -1;
        edit_.focusSelected = false;
        session.EditMode = emMusic;
    }

    // A command half way through its change holds it back.
    {
        EditTransaction edit(score, session, UndoScope::None());
        EXPECT_FALSE(CanAutoSave(session, edit_));
        EXPECT_FALSE(edit_.autoSaveReady);
        edit.Cancel();
    }
    EXPECT_TRUE(CanAutoSave(session, edit_));
}

TEST_F(PlacingTest, StaveQueriesOfTheCopies)
{
    MakeStaves(2);
    Append(1, otTimesig, 100);
    // The distance limit is inclusive on both sides: 115 and 85 lie exactly 15 from the object at
    // 100, and 116 is one too far.
    EXPECT_TRUE(HasTypeNear(score, 1, otTimesig, 115, 15));
    EXPECT_TRUE(HasTypeNear(score, 1, otTimesig, 85, 15));
    EXPECT_FALSE(HasTypeNear(score, 1, otTimesig, 116, 15));
    EXPECT_FALSE(HasTypeNear(score, 1, otKeysig, 100, 15));

    // A key signature ahead of the first note counts, one after it not.
    EXPECT_TRUE(StaveNeedsKeySignature(score, 2));
    Append(2, otClef, 30);
    Append(2, otKeysig, 50);
    Append(2, otNote, 80);
    EXPECT_FALSE(StaveNeedsKeySignature(score, 2));
    // Turning the key signature into another type in place removes it while the clef and the note
    // stay where they were.
    score.Stave(2).objects[2].typ = otAccidental;
    EXPECT_TRUE(StaveNeedsKeySignature(score, 2));

    // A multi-bar rest is a symbol row of glyph 137; a single symbol of
    // that glyph is not one.
    TScoreObject o;
    ClearObject(o);
    o.typ = otSymbolRow;
    o.sy = 137;
    EXPECT_TRUE(IsNoteOrBarsRest(o));
    o.sy = 70;
    EXPECT_FALSE(IsNoteOrBarsRest(o));
    o.typ = otSymbol;
    o.sy = 137;
    EXPECT_FALSE(IsNoteOrBarsRest(o));
    o.typ = otNote;
    EXPECT_TRUE(IsNoteOrBarsRest(o));
}

} // namespace
