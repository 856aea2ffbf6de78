// An edit that changes objects in place (a new x, a new height) and only
// repaints their stave: the commit leaves the stave in the order packing
// gives it, within the edit, and what is held by index stays on its object.
#include "model/edit_transaction.h"

#include "model/packing.h"
#include "model/primitives.h"
#include "model/stave_bytes.h"
#include "model/undo_notes_fixture.h"
#include "model/undo_ring.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

// The window keeps the object lit under the pointer by index, as the score
// window does.
class HoverWindow : public RepaintRecorder {
public:
    using RepaintRecorder::RepaintRecorder;
    void ObjectsMoved(int stave, int count, const std::array<std::uint8_t, 256>& where) override
    {
        if (stave == hoverStave && hoverObject >= 1 && hoverObject <= count)
            hoverObject = where[std::size_t(hoverObject)];
    }
    int hoverStave = -1;
    int hoverObject = -1;
};

// Stave 1: a bar line, two quavers beamed together, a crotchet and a
// closing bar line, packed.
class InPlaceEditTest : public UndoNotesTest {
protected:
    void BuildStaves() override
    {
        MakeOneStave(100, 20, 600);
        AddBar(1, 60);
        const int first = AddNote(1, 100, 0);
        const int second = AddNote(1, 140, 1);
        Beam(1, first, second);
        AddNote(1, 200, 2, durCrotchet);
        AddBar(1, 300);
        StaveRefresh(score, session, 1);
        ASSERT_TRUE(InPackingOrder(score.Stave(1)));
    }
    // The index of the object of the type at x on stave 1; 0 for none.
    int At(TObjectType type, int x)
    {
        const TStave& st = score.Stave(1);
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ == type && st.objects[i].x == x)
                return i;
        return 0;
    }
    // Moves the object at index `object` of stave 1 to x as an edit that
    // changes it in place.
    void MoveInPlace(int object, int x)
    {
        EditTransaction edit(score, session, UndoScope::Stave(1));
        score.Stave(1).objects[object].x = std::int16_t(x);
        edit.Repaint(1);
    }

    HoverWindow window{session};
};

// The crotchet moved along x: before the beamed quavers, between them, or
// within its own place. Whatever was held by index on it (the focus, a
// selection entry, the anchor, the object lit under the pointer) follows
// it; the quavers' beam still joins them; one Ctrl+Z gives the stave back
// as it was.
TEST_F(InPlaceEditTest, AnObjectMovedPastAnotherIsPackedAndWhatIsHeldFollowsIt)
{
    struct Case {
        const char* what;
        int x;
    };
    const Case cases[] = {
        {"before both quavers", 80},
        {"between the quavers", 120},
        {"within its own place", 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = StaveRecordBytes(score, 1);
        const int crotchet = At(otNote, 200);
        const int quaver = At(otNote, 140);
        session.FocusStave = 1;
        session.FocusObject = crotchet;
        session.Selection.assign(3, TSelectionEntry{});
        session.Selection[1] = {1, std::uint8_t(crotchet)};
        session.Selection[2] = {1, std::uint8_t(quaver)};
        session.SelectionCount = 2;
        session.AnchorStave = 1;
        session.AnchorObject = std::uint8_t(crotchet);
        window.hoverStave = 1;
        window.hoverObject = crotchet;
        window.repaints.clear();

        MoveInPlace(crotchet, c.x);

        EXPECT_TRUE(InPackingOrder(score.Stave(1)));
        const int moved = At(otNote, c.x);
        ASSERT_NE(moved, 0);
        EXPECT_EQ(N(1, moved).d, durCrotchet);
        EXPECT_EQ(session.FocusObject, moved);
        EXPECT_EQ(session.Selection[1].object, moved);
        EXPECT_EQ(session.Selection[2].object, At(otNote, 140));
        EXPECT_EQ(session.SelectionCount, 2);
        EXPECT_EQ(session.AnchorObject, moved);
        EXPECT_EQ(window.hoverObject, moved);
        const int first = At(otNote, 100);
        const int second = At(otNote, 140);
        EXPECT_EQ(N(1, first).b_rt, second);
        EXPECT_EQ(N(1, second).b_lf, first);
        EXPECT_EQ(window.repaints, (std::vector<EditDamage>{EditDamage::Staves(1, 1)}));
        EXPECT_TRUE(window.Modified());

        Undo(score, session);
        EXPECT_EQ(StaveRecordBytes(score, 1), before);
    }
}

// The notes of a chord share their x: moved up or down in place, they
// stand in the order packing gives notes of one x (from the top down), so
// that no later pack reorders them outside an edit.
TEST_F(InPlaceEditTest, ChordNotesMovedPastEachOtherStandInPackingOrder)
{
    const int lower = AddNote(1, 250, 0, durCrotchet);
    const int upper = AddNote(1, 250, 4, durCrotchet);
    StaveRefresh(score, session, 1);
    const TStave& st = score.Stave(1);
    const int top = st.objects[lower].y < st.objects[upper].y ? lower : upper;
    const int bottom = top == lower ? upper : lower;
    const int down = N(1, bottom).p < N(1, top).p ? -1 : 1;   // the way p goes down the stave
    {
        EditTransaction edit(score, session, UndoScope::Stave(1));
        // The top note goes a step below the other.
        N(1, top).p = std::int8_t(N(1, bottom).p + down);
        RecalcStaveExtents(score, score.Stave(1));
        edit.Repaint(1);
    }
    EXPECT_TRUE(InPackingOrder(score.Stave(1)));
    EXPECT_LT(Val(st.objects[At(otNote, 250)].y), Val(st.objects[At(otNote, 250) + 1].y));
}

// The slot of the object in hand stands last on its stave wherever the
// object is, and is no part of the score: an edit in place on that stave
// leaves it where it is.
TEST_F(InPlaceEditTest, TheSlotOfTheObjectInHandStaysLast)
{
    TScoreObject& slot = Append(1, otNote, 40);
    slot.note.d = durCrotchet;
    session.ObjectPending = true;
    session.PendingObject = slot;
    const int last = score.Stave(1).nobj;
    {
        EditTransaction edit(score, session, UndoScope::None());
        score.Stave(1).objects[At(otNote, 200)].x = 210;
        edit.Repaint(1);
    }
    EXPECT_EQ(score.Stave(1).nobj, last);
    EXPECT_EQ(Val(score.Stave(1).objects[last].x), 40);
    session.ObjectPending = false;
}

} // namespace
