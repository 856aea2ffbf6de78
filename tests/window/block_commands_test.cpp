/*
 * Runs the block commands, which delete, align or make triplets of objects, on a two-stave system
 * and checks the stave bytes, the modified mark, the repaints and the undo ring. A test names an
 * object by stave and x; At turns the x into the current index, and Select fills the session's
 * selection from such pairs. The commands take their targets from the selection or the focus, so
 * these must be set before the call. Packing can renumber objects, so an index found before a
 * command has to be looked up again after it.
 */
#include "window/block_commands.h"

#include "model/block_state.h"
#include "model/frame.h"
#include "model/packing.h"
#include "model/ratio.h"
#include "model/recording_boxes.h"
#include "model/score_fixture.h"
#include "model/stave_bytes.h"
#include "model/undo_ring.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

constexpr std::uint16_t Triplet = MakeRatio(3, 2);

// Two staves of one system: stave 1 holds quavers at 100, 140 and 180 and
// a symbol row at 220 (y 40); stave 2 a quaver at 150 and a symbol row at
// 250 (y 170).
class BlockCommandsTest : public ScoreTest {
protected:
    // sy is set before the notes are added because AddNote copies it into y. The undo ring is
    // opened and the modified mark cleared once the staves are built, so building them does not
    // count as an edit; -1 leaves nothing in focus.
    void SetUp() override
    {
        ScoreTest::SetUp();
        UndoDepth = INT32_MAX;
        MakeSystemStaves({2}, 20, 700);
        score.Stave(1).sy = 60;
        score.Stave(2).sy = 180;
        AddNote(1, 100);
        AddNote(1, 140);
        AddNote(1, 180);
        Append(1, otSymbolRow, 220).y = 40;
        AddNote(2, 150);
        Append(2, otSymbolRow, 250).y = 170;
        PackStave(score, session, 1, true);
        PackStave(score, session, 2, true);
        UndoOpen();
        window.SetModified(false);
        session.FocusStave = -1;
        session.FocusObject = -1;
    }
    void TearDown() override
    {
        UndoClose();
        ScoreTest::TearDown();
    }

    FrameSettings settings;

    void AddNote(int stave, int x)
    {
        TScoreObject& o = Append(stave, otNote, x);
        o.note.d = durQuaver;
        o.note.dm = 257;
        o.note.showTail = 1;
        o.y = score.Stave(stave).sy;
    }
    // The index of the object of the stave at x.
    int At(int stave, int x)
    {
        // Object indices start at 1, so the 0 returned when nothing lies at x cannot be mistaken
        // for an object. The x must match exactly, and of two objects at one x the lower index
        // wins.
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (score.Stave(stave).objects[i].x == x && score.Stave(stave).objects[i].typ != otNothing)
                return i;
        return 0;
    }
    void Select(std::initializer_list<std::pair<int, int>> staveAndX)
    {
        // Entry 0 stays unused, as the count is raised before each write. On the fresh staves, 140
        // on stave 1 and 150 on stave 2 give {1, 2} in entry 1 and {2, 1} in entry 2.
        session.SelectionCount = 0;
        session.Selection.assign(staveAndX.size() + 1, TSelectionEntry{});
        for (const auto& [stave, x] : staveAndX)
            session.Selection[std::size_t(++session.SelectionCount)] = {std::uint16_t(stave), std::uint8_t(At(stave, x))};
    }

    RepaintRecorder window{session};
};

// Every command is one edit: its undo step gives back every stave byte for
// byte, and it marks the score modified and repaints once.
TEST_F(BlockCommandsTest, EachCommandIsOneEditThatUndoes)
{
    // Select and run are kept as functions so that At looks up its indices when the case runs, on
    // the staves the previous undo gave back.
    struct Case {
        const char* name;
        std::function<void()> select;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"delete selected objects", [this] { Select({{1, 140}, {2, 150}}); }, [this] { return DeleteSelectedObjects(score, session); }},
        {"align on one x", [this] { Select({{1, 100}, {2, 150}}); }, [this] { return AlignSelection(score, session, 1, 1, At(1, 100)); }},
        {"align on one y", [this] { Select({{1, 220}, {2, 250}}); }, [this] { return AlignSelection(score, session, 0, 2, At(2, 250)); }},
        {"make triplet", [this] { session.FocusStave = 1; session.FocusObject = At(1, 140); }, [this] { return MakeFocusTriplet(score, session); }},
        {"make triplets", [this] { Select({{1, 100}, {1, 140}, {1, 180}}); }, [this] { return MakeSelectedTriplets(score, session, settings.TupletBracketLegLength); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        const auto before = StaveBytes(score);
        window.SetModified(false);
        window.repaints.clear();
        ASSERT_TRUE(c.run());
        EXPECT_NE(StaveBytes(score), before);
        EXPECT_TRUE(window.Modified());
        EXPECT_EQ(window.repaints.size(), 1u);
        Undo(score, session);
        EXPECT_EQ(StaveBytes(score), before);
        // The next case must not meet this one's targets: the focus drives the single triplet, the
        // selection the other commands.
        session.SelectionCount = 0;
        session.FocusStave = -1;
    }
}

TEST_F(BlockCommandsTest, DeleteRemovesTheSelectedObjectsOfEveryStave)
{
    Select({{1, 140}, {1, 220}, {2, 150}});
    ASSERT_TRUE(DeleteSelectedObjects(score, session));
    // Stave 1 had four objects and loses two; packing closes the gaps, so the note at 180 moves
    // from index 3 to 2.
    EXPECT_EQ(score.Stave(1).nobj, 2);
    EXPECT_EQ(Val(score.Stave(1).objects[1].x), 100);
    EXPECT_EQ(score.Stave(1).objects[2].x, 180);
    ASSERT_EQ(score.Stave(2).nobj, 1);
    EXPECT_EQ(score.Stave(2).objects[1].typ, otSymbolRow);
    EXPECT_EQ(session.SelectionCount, 0) << "the entries named objects that packing renumbered";
}

TEST_F(BlockCommandsTest, NothingSelectedOrNoFocusNoteWritesNothing)
{
    // A refused command may not leave an undo record either, so the count is compared along with
    // the modified mark and the repaints.
    const std::int32_t records = UndoCount;
    session.SelectionCount = 0;
    EXPECT_FALSE(DeleteSelectedObjects(score, session));
    EXPECT_FALSE(AlignSelection(score, session, 1, 0, 0));
    EXPECT_FALSE(MakeSelectedTriplets(score, session, settings.TupletBracketLegLength));
    session.FocusStave = 1;
    session.FocusObject = At(1, 220);   // a symbol row
    EXPECT_FALSE(MakeFocusTriplet(score, session));
    EXPECT_EQ(UndoCount, records);
    EXPECT_FALSE(window.Modified());
    EXPECT_TRUE(window.repaints.empty());
}

TEST_F(BlockCommandsTest, AlignmentFollowsTheObjectPickedFirst)
{
    struct Case {
        const char* name;
        int anchorStave, anchorX;
        int expectX;
    };
    // With the anchor at 150 on stave 2, the note at 100 moves to 150. The note at 180 is not
    // selected, so the first entry, at 100, serves instead and the note of stave 2 moves from 150
    // to 100.
    const Case cases[] = {
        {"the first pick", 2, 150, 150},
        {"a pick no longer selected: the first entry", 1, 180, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = StaveBytes(score);
        Select({{1, 100}, {2, 150}});
        ASSERT_TRUE(AlignSelection(score, session, 1, c.anchorStave, At(c.anchorStave, c.anchorX)));
        EXPECT_NE(At(1, c.expectX), 0);
        // The note of stave 1 may still be at 100 only when 100 is the target.
        EXPECT_EQ(At(1, 100) != 0, c.expectX == 100);
        EXPECT_EQ(Val(score.Stave(2).objects[1].x), c.expectX);
        Undo(score, session);
        ASSERT_EQ(StaveBytes(score), before);
    }
}

TEST_F(BlockCommandsTest, AlignmentOnOneYMovesOnlyTheFreelyPlacedKinds)
{
    Select({{1, 100}, {1, 220}, {2, 250}});
    ASSERT_TRUE(AlignSelection(score, session, 0, 2, At(2, 250)));
    // The symbol row goes from y 40 to the anchor's 170; its x is untouched, so At still finds it.
    // The note was selected too but stays at its stave's y of 60.
    EXPECT_EQ(score.Stave(1).objects[At(1, 220)].y, 170);
    EXPECT_EQ(Val(score.Stave(1).objects[At(1, 100)].y), 60) << "a note keeps its pitch";
}

TEST_F(BlockCommandsTest, MakeTripletsMarksTheNotesAndEmptiesTheSelection)
{
    Select({{1, 100}, {1, 140}, {1, 180}});
    const int before = score.Stave(1).nobj;
    ASSERT_TRUE(MakeSelectedTriplets(score, session, settings.TupletBracketLegLength));
    for (int x : {100, 140, 180})
        EXPECT_EQ(Val(score.Stave(1).objects[At(1, x)].note.dm), Triplet) << x;
    EXPECT_GT(score.Stave(1).nobj, before) << "the bracket and its number were added";
    EXPECT_EQ(session.SelectionCount, 0);
    EXPECT_EQ(score.Stave(2).objects[At(2, 150)].note.dm, 257);
}

// Makes no selection: the target comes from the focus, and the neighbours at 100 and 180 must keep
// the 257 they were given.
TEST_F(BlockCommandsTest, MakeTripletChangesOnlyTheFocusNote)
{
    session.FocusStave = 1;
    session.FocusObject = At(1, 140);
    ASSERT_TRUE(MakeFocusTriplet(score, session));
    EXPECT_EQ(Val(score.Stave(1).objects[At(1, 140)].note.dm), Triplet);
    EXPECT_EQ(score.Stave(1).objects[At(1, 100)].note.dm, 257);
    EXPECT_EQ(score.Stave(1).objects[At(1, 180)].note.dm, 257);
}

} // namespace
