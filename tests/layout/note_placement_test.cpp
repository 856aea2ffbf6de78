#include "layout/note_placement.h"

#include "layout/beam_geometry.h"
#include "layout/stave_geometry.h"
#include "layout/kept_geometry_fixture.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

namespace {

constexpr int StaveY = 200;

class NotePlacementTest : public KeptGeometryTest {
protected:
    static void ExpectSame(const TGlyphPlace& a, const TGlyphPlace& b)
    {
        EXPECT_EQ(a.glyph, b.glyph);
        EXPECT_EQ(Val(a.at.x), Val(b.at.x));
        EXPECT_EQ(Val(a.at.y), Val(b.at.y));
    }

    static void ExpectSame(const TNotePlacement& a, const TNotePlacement& b)
    {
        EXPECT_EQ(a.head.x, b.head.x);
        EXPECT_EQ(a.head.y, b.head.y);
        EXPECT_EQ(a.flag.glyph, b.flag.glyph);
        EXPECT_EQ(Val(a.flag.at.x), Val(b.flag.at.x));
        EXPECT_EQ(Val(a.flag.at.y), Val(b.flag.at.y));
        EXPECT_EQ(a.flag.stretch, b.flag.stretch);
        ExpectSame(a.articulations.staccato, b.articulations.staccato);
        ExpectSame(a.articulations.emphasis, b.articulations.emphasis);
    }
};

// The stave keeps where its notes' parts go, for each target as layout
// makes it afresh, and follows a change; a small note's flag on a small
// stave sits a pixel further left in print.
TEST_F(NotePlacementTest, KeptPlacementsAreTheFreshOnesForEveryTarget)
{
    MakeStave(1, StaveY);
    MakeStave(2, StaveY + 100, 1);
    const int flagged = Note(1, 100, 2, durSemiquaver, stemUp);
    N(1, flagged).stac = 1;
    N(1, flagged).emp = 2;
    const int a = Note(1, 160, 0, durQuaver, stemDown);
    const int b = Note(1, 200, -2, durQuaver, stemDown);
    Beam(1, a, b);
    N(1, b).stac = 3;
    const int small = Note(2, 100, 1, durQuaver, stemUp);
    N(2, small).nsize = 1;
    N(2, small).emp = 1;

    for (LayoutTarget target : {LayoutTarget::Screen, LayoutTarget::Preview, LayoutTarget::Print})
        for (auto [s, i] : {std::pair{1, flagged}, {1, a}, {1, b}, {2, small}}) {
            SCOPED_TRACE(testing::Message() << "target " << int(target) << " note " << s << ":" << i);
            ExpectSame(KeptNotePlacement(score, s, i, target), ComputeNotePlacement(score, s, i, target));
        }
    const TNotePlacement screen = KeptNotePlacement(score, 2, small, LayoutTarget::Screen);
    const TNotePlacement print = KeptNotePlacement(score, 2, small, LayoutTarget::Print);
    ASSERT_TRUE(screen.flag.Present());
    EXPECT_EQ(Val(print.flag.at.x), screen.flag.at.x - 1);
    EXPECT_TRUE(KeptNotePlacement(score, 1, flagged, LayoutTarget::Screen).flag.Present());
    EXPECT_FALSE(KeptNotePlacement(score, 1, a, LayoutTarget::Screen).flag.Present());
    EXPECT_TRUE(KeptNotePlacement(score, 1, flagged, LayoutTarget::Screen).articulations.emphasis.Present());

    // The note moves up a line and loses its accent: the kept placement
    // follows.
    const TNotePlacement before = KeptNotePlacement(score, 1, flagged, LayoutTarget::Screen);
    N(1, flagged).p = 4;
    N(1, flagged).emp = 0;
    score.Stave(1).objects[flagged].y = StaveY - 16;
    const TNotePlacement after = KeptNotePlacement(score, 1, flagged, LayoutTarget::Screen);
    ExpectSame(after, ComputeNotePlacement(score, 1, flagged, LayoutTarget::Screen));
    EXPECT_EQ(after.head.y, before.head.y - 8);
    EXPECT_FALSE(after.articulations.emphasis.Present());
    EXPECT_TRUE(after.articulations.staccato.Present());
}

// A head is placed at the note's laid-out point; on a small stave 5/8 of
// the way to the centre line, and, pushed to the wrong side of the stem,
// three pixels nearer the narrower stem.
TEST_F(NotePlacementTest, HeadsOnSmallStavesMoveTowardsTheCentreLine)
{
    struct Case {
        const char* name;
        int size, p, stem;
        bool second;   // a second above: its head goes to the wrong side
        int dy;        // of the head's point from the centre line
    };
    const Case cases[] = {
        {"normal stave, a space above", 0, 3, stemUp, false, -12 + 1},
        {"normal stave, below", 0, -4, stemDown, false, 16 + 1},
        {"small stave: 5/8 of the way", 1, 4, stemUp, false, -10 - 1 + 1},
        {"small stave, below", 1, -4, stemDown, false, 10 - 1 + 1},
        {"small stave, head on the wrong side", 1, 2, stemUp, true, -5 - 1 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        StaveGeometries().ForgetAll();
        MakeStave(1, StaveY, c.size);
        const int i = Note(1, 100, c.p, durCrotchet, c.stem);
        if (c.second)
            Note(1, 100, c.p - 1, durCrotchet, c.stem);
        const TNoteGeometry g = KeptNoteGeometry(score, 1, i, LayoutTarget::Screen);
        ASSERT_TRUE(g.laidOut);
        ASSERT_EQ(g.headX != 100, c.second);
        const TNotePlacement place = KeptNotePlacement(score, 1, i, LayoutTarget::Screen);
        EXPECT_EQ(place.head.y - StaveY, c.dy);
        const int shift = c.size && c.second ? (c.stem == stemDown ? 3 : -3) : 0;
        EXPECT_EQ(place.head.x, g.headX + shift);
    }
}

// Tail marks go beyond the stem's far end: beyond the outside of the beams
// on a beamed note (its free beam point, as the kept beam group has it),
// beyond the stem end on a note with a flag.
TEST_F(NotePlacementTest, TailMarksSitBeyondTheBeamsOrTheStemEnd)
{
    struct Case {
        const char* name;
        int stem;
        bool beamed;
        int dy;   // of the staccato from the tail point
    };
    const Case cases[] = {
        {"beamed, stems up: above the beams", stemUp, true, -4},
        {"beamed, stems down: below them", stemDown, true, 4 + 3},
        {"flagged, stem up: above the stem end", stemUp, false, -4},
        {"flagged, stem down: below it", stemDown, false, 4 + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        StaveGeometries().ForgetAll();
        MakeStave(1, StaveY);
        const int p = c.stem == stemUp ? 4 : -4;
        const int i = Note(1, 100, p, durQuaver, c.stem);
        if (c.beamed)
            Beam(1, i, Note(1, 160, p + (c.stem == stemUp ? 3 : -3), durQuaver, c.stem));
        N(1, i).stac = 3;

        TPoint32 tail = KeptNoteGeometry(score, 1, i, LayoutTarget::Screen).stemEnd;
        if (c.beamed) {
            TPoint32 beam{};
            BeamPointsOf(score, 1, i, LayoutTarget::Screen, beam, tail);
            ASSERT_NE(Val(tail.y), Val(KeptNoteGeometry(score, 1, i, LayoutTarget::Screen).stemEnd.y));
        }
        const TGlyphPlace dot = KeptNotePlacement(score, 1, i, LayoutTarget::Screen).articulations.staccato;
        EXPECT_EQ(dot.glyph, 71);
        EXPECT_EQ(Val(dot.at.x), tail.x - 1);
        EXPECT_EQ(Val(dot.at.y), tail.y + c.dy);
    }
}

} // namespace
