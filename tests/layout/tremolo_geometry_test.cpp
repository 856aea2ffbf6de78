#include "layout/tremolo_geometry.h"

#include "layout/beam_geometry.h"
#include "layout/stave_geometry.h"
#include "layout/kept_geometry_fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr int StaveY = 100;

class TremoloGeometryTest : public KeptGeometryTest {
protected:
    static void ExpectSameStrokes(const TTremoloStrokes& a, const TTremoloStrokes& b)
    {
        EXPECT_EQ(a.count, b.count);
        EXPECT_EQ(a.thickness, b.thickness);
        EXPECT_EQ(a.step, b.step);
        EXPECT_EQ(a.from.x, b.from.x);
        EXPECT_EQ(a.from.y, b.from.y);
        EXPECT_EQ(a.to.x, b.to.x);
        EXPECT_EQ(a.to.y, b.to.y);
    }
};

// Where the strokes across one stem go, measured from what the note leaves
// free: its head for a whole note, its stem end, past its flag, or past its
// beams.
TEST_F(TremoloGeometryTest, StemStrokesKeepClearOfHeadFlagAndBeams)
{
    enum From { Head, StemEnd, BeamPoint };
    struct Case {
        const char* name;
        int d, stem, tbars;
        bool beamed;
        From from;
        int count, dx, dy;   // the first stroke's centre from the reference point
        int half, rise, step;
    };
    const Case cases[] = {
        {"whole note, stem up: above the head", durSemibreve, stemUp, 2, false, Head, 2, 0, -16, 7, -3, 6},
        {"whole note, stem down: below it", durSemibreve, stemDown, 3, false, Head, 3, 0, 24, 7, -3, -6},
        {"crotchet: a step in from the stem end", durCrotchet, stemDown, 3, false, StemEnd, 3, 0, -6, 5, -2, -6},
        {"quaver: past the flag, its own beam counted", durQuaver, stemUp, 3, false, StemEnd, 2, 0, 14, 4, -1, 6},
        {"semiquaver flag reaches further", durSemiquaver, stemDown, 3, false, StemEnd, 1, 0, -16, 4, -1, -6},
        {"beamed semiquaver: past both beams", durSemiquaver, stemUp, 3, true, BeamPoint, 1, 0, 12, 5, -2, 6},
        {"beamed quaver, stem down", durQuaver, stemDown, 2, true, BeamPoint, 1, 0, -10, 5, -2, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        StaveGeometries().ForgetAll();
        MakeStave(1, StaveY);
        const int a = Note(1, 100, 0, c.d, c.stem);
        if (c.beamed)
            Beam(1, a, Note(1, 160, 0, c.d, c.stem));
        N(1, a).strem = 1;
        N(1, a).tbars = std::uint8_t(c.tbars);

        const TNoteData n = NoteWithGeometry(score, 1, a, LayoutTarget::Screen);
        const TPoint32 ref = c.from == Head      ? TPoint32{100, score.Stave(1).objects[a].y}
                             : c.from == StemEnd ? n.stemEnd
                                                 : n.beamPoint;
        ASSERT_TRUE(c.from != BeamPoint || n.beamPoint.x != 0);
        const TTremoloStrokes s = ComputeStemTremolo(score, 1, a, LayoutTarget::Screen);
        EXPECT_EQ(s.count, c.count);
        EXPECT_EQ(s.thickness, 4);
        EXPECT_EQ(s.step, c.step);
        // Rising to the right about the centre.
        EXPECT_EQ(s.from.x, ref.x + c.dx - c.half);
        EXPECT_EQ(s.to.x, ref.x + c.dx + c.half);
        EXPECT_EQ(s.from.y, ref.y + c.dy - c.rise);
        EXPECT_EQ(s.to.y, ref.y + c.dy + c.rise);
        EXPECT_EQ(s.To(1).y - s.To(0).y, c.step);
        EXPECT_FALSE(ComputeTremoloBars(score, 1, a, LayoutTarget::Screen).present);
    }

    // No strokes without the flag, nor on a rest or a note whose beam leads
    // nowhere.
    FreshScore();
    MakeStave(1, StaveY);
    const int plain = Note(1, 100, 0, durCrotchet, stemUp);
    N(1, plain).tbars = 3;
    const int rest = Note(1, 140, 0, durCrotchet, stemUp);
    N(1, rest).rest = 1;
    N(1, rest).strem = 1;
    const int lost = Note(1, 180, 0, durQuaver, stemUp);
    N(1, lost).strem = 1;
    N(1, lost).tbars = 3;
    N(1, lost).b_rt = 40;
    for (int i : {plain, rest, lost})
        EXPECT_EQ(ComputeStemTremolo(score, 1, i, LayoutTarget::Screen).count, 0) << i;
}

// The bars of a two-note tremolo run between the pair, parallel to the
// line joining them and pulled in from each note.
TEST_F(TremoloGeometryTest, TwoNoteTremoloBarsRunBetweenThePair)
{
    struct Case {
        const char* name;
        int d, stem, p2, tbars;
        bool withStems;
        int count, pull, offset, step;
    };
    const Case cases[] = {
        {"whole notes: centred on the heads, pulled in 12", durSemibreve, stemDown, 0, 3, false, 3, 12, 6, -6},
        {"whole notes a third apart: the bars slant with them", durSemibreve, stemUp, 2, 2, false, 2, 12, 3, 6},
        {"minims: from stem end to stem end, the stems drawn too", durMinim, stemUp, 0, 2, true, 2, 0, 2, 6},
        {"crotchets, stems down", durCrotchet, stemDown, 0, 3, true, 3, 8, -2, -6},
        {"quavers: one bar fewer, beside their beam", durQuaver, stemUp, 0, 3, false, 2, 8, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        StaveGeometries().ForgetAll();
        MakeStave(1, StaveY);
        const int a = Note(1, 100, 0, c.d, c.stem);
        const int b = Note(1, 200, c.p2, c.d, c.stem);
        Beam(1, a, b);
        N(1, b).btrem = 1;
        N(1, b).tbars = std::uint8_t(c.tbars);

        EXPECT_FALSE(ComputeTremoloBars(score, 1, a, LayoutTarget::Screen).present);
        const TTremoloBars bars = ComputeTremoloBars(score, 1, b, LayoutTarget::Screen);
        ASSERT_TRUE(bars.present);
        EXPECT_EQ(bars.withStems, c.withStems);
        EXPECT_EQ(bars.partnerStave, 1);
        EXPECT_EQ(bars.partnerIndex, a);
        const TTremoloStrokes& s = bars.strokes;
        EXPECT_EQ(s.count, c.count);
        EXPECT_EQ(s.thickness, 4);
        EXPECT_EQ(s.step, c.step);

        // The ends the bars join: heads, stem ends (a pixel into the stem)
        // or beam points.
        const TNoteData na = NoteWithGeometry(score, 1, a, LayoutTarget::Screen);
        const TNoteData nb = NoteWithGeometry(score, 1, b, LayoutTarget::Screen);
        TPoint32 ea{}, eb{};
        if (c.d <= durSemibreve) {
            ea = TPoint32{100, score.Stave(1).objects[a].y};
            eb = TPoint32{200, score.Stave(1).objects[b].y};
        } else if (c.d <= durCrotchet) {
            const int in = c.stem == stemUp ? -1 : 1;
            ea = TPoint32{na.stemEnd.x, na.stemEnd.y + in};
            eb = TPoint32{nb.stemEnd.x, nb.stemEnd.y + in};
        } else {
            ea = na.beamPoint;
            eb = nb.beamPoint;
        }
        const double slope = double(eb.y - ea.y) / double(eb.x - ea.x);
        EXPECT_EQ(s.from.x, ea.x + c.pull);
        EXPECT_EQ(s.to.x, eb.x - c.pull);
        EXPECT_NEAR(s.from.y, ea.y + c.offset + c.pull * slope, 0.5);
        EXPECT_NEAR(s.to.y, eb.y + c.offset - c.pull * slope, 0.5);
    }
}

// The stave keeps its tremolos with the rest of its geometry: what it keeps
// is what layout makes afresh, for every target and after a change; a
// tremolo on a beam that crosses to the next stave follows that stave too.
TEST_F(TremoloGeometryTest, KeptTremolosFollowTheirStaves)
{
    MakeStave(1, StaveY);
    MakeStave(2, StaveY + 100);
    const int whole = Note(1, 60, 0, durSemibreve, stemUp);
    N(1, whole).strem = 1;
    N(1, whole).tbars = 2;
    const int a = Note(1, 100, 1, durMinim, stemUp);
    const int b = Note(1, 160, 1, durMinim, stemUp);
    Beam(1, a, b);
    N(1, b).btrem = 1;
    N(1, b).tbars = 2;
    const int c = Note(1, 220, -4, durQuaver, stemDown);
    const int d = Note(2, 260, 4, durQuaver, stemUp);
    N(1, c).b_rt = std::uint8_t(d);
    N(1, c).bodn = 1;
    N(2, d).b_lf = std::uint8_t(c);
    N(2, d).b_bup = 1;
    N(1, c).strem = 1;
    N(1, c).tbars = 3;

    auto expectFresh = [&](LayoutTarget target) {
        for (int i : {whole, a, b, c}) {
            SCOPED_TRACE(i);
            const TNoteTremolos kept = KeptTremolos(score, 1, i, target);
            ExpectSameStrokes(kept.stem, ComputeStemTremolo(score, 1, i, target));
            const TTremoloBars bars = ComputeTremoloBars(score, 1, i, target);
            EXPECT_EQ(kept.bars.present, bars.present);
            ExpectSameStrokes(kept.bars.strokes, bars.strokes);
        }
    };
    for (LayoutTarget target : {LayoutTarget::Screen, LayoutTarget::Preview, LayoutTarget::Print}) {
        SCOPED_TRACE(int(target));
        expectFresh(target);
    }
    const TStaveGeometry* g = StaveGeometries().Of(score, 1, LayoutTarget::Screen);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Tremolos(whole).stem.count, 2);
    EXPECT_TRUE(g->Tremolos(b).bars.present);
    EXPECT_EQ(g->Tremolos(c).stem.count, 0);   // beamed across: not kept
    EXPECT_EQ(KeptTremolos(score, 1, c, LayoutTarget::Screen).stem.count, 2);

    // More strokes, and the pair moved up: the kept tremolos follow.
    N(1, whole).tbars = 4;
    N(1, a).p = N(1, b).p = 3;
    score.Stave(1).objects[a].y = score.Stave(1).objects[b].y = StaveY - 12;
    expectFresh(LayoutTarget::Screen);
    EXPECT_EQ(KeptTremolos(score, 1, whole, LayoutTarget::Screen).stem.count, 4);

    // The note on the lower stave moves down: the beam tilts, and with it
    // the strokes across the upper note's stem.
    const TTremoloStrokes before = KeptTremolos(score, 1, c, LayoutTarget::Screen).stem;
    N(2, d).p = -6;
    score.Stave(2).objects[d].y = StaveY + 100 + 24;
    expectFresh(LayoutTarget::Screen);
    const TTremoloStrokes after = KeptTremolos(score, 1, c, LayoutTarget::Screen).stem;
    EXPECT_EQ(after.count, 2);
    EXPECT_TRUE(after.from.y != before.from.y || after.to.y != before.to.y);
}

} // namespace
