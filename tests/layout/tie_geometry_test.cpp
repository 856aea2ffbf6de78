#include "layout/tie_geometry.h"

#include "layout/beam_geometry.h"
#include "layout/stave_geometry.h"
#include "layout/kept_geometry_fixture.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int StaveY = 100;

class TieGeometryTest : public KeptGeometryTest {
protected:
    void Tie(int stave, int left, int right, bool above)
    {
        N(stave, left).t_rt = std::uint8_t(right);
        N(stave, right).t_lf = std::uint8_t(left);
        N(stave, right).t_ov = above;
    }

    TTiePoints Points(int stave, int left, int right, bool above, bool flat = false)
    {
        TTiePoints points{};
        TieEndPoints(score, LayoutTarget::Screen, stave, PackTie(left, right, above, flat), points);
        return points;
    }

    void ExpectSameTie(const TTieGeometry& kept, const TTieGeometry& fresh)
    {
        EXPECT_EQ(kept.present, fresh.present);
        EXPECT_EQ(kept.flat, fresh.flat);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(Val(kept.points[k].x), Val(fresh.points[k].x)) << "point " << k;
            EXPECT_EQ(Val(kept.points[k].y), Val(fresh.points[k].y)) << "point " << k;
        }
    }
};

TEST_F(TieGeometryTest, StemUpTieAboveAttachesAtTheStemEnds)
{
    // Notes at one height always tie at the heads; these two differ by a
    // step, so the side decides.
    MakeStave(1, StaveY);
    Note(1, 100, -1, durCrotchet, stemUp);
    Note(1, 160, 0, durCrotchet, stemUp);
    Tie(1, 1, 2, true);
    const TTiePoints below = Points(1, 1, 2, false);
    const TTiePoints above = Points(1, 1, 2, true);
    const int stemEnd = KeptNoteGeometry(score, 1, 1, LayoutTarget::Screen).stemEnd.y;
    // Below: at the heads; above: half way up the stems.
    EXPECT_GE(below[0].y, 104);
    EXPECT_EQ(above[0].y, (stemEnd + 104) / 2 - 3 - 2);
    EXPECT_LT(above[1].y, above[0].y);
    EXPECT_GT(below[1].y, below[0].y);
    score.Stave(1).objects[2].y = 104;
    EXPECT_GE(Points(1, 1, 2, true)[0].y, 104 - 8);
}

// A note whose stem the program chooses is tied as its stem is drawn: a
// slur over two high notes (stems down) lies over their heads, not at the
// stem ends below, and the same slur under two low notes at their heads.
TEST_F(TieGeometryTest, AutomaticStemsTieOnTheSideTheirStemsAreDrawn)
{
    struct Case {
        const char* what;
        int p1, p2, d;
        bool beamed;
    };
    const Case cases[] = {
        {"high crotchets", 3, 5, durCrotchet, false},
        {"low crotchets", -5, -3, durCrotchet, false},
        {"high quavers beamed", 4, 2, durQuaver, true},
        {"low minims", -4, -2, durMinim, false},
    };
    for (const Case& c : cases)
        for (bool above : {true, false})
            for (LayoutTarget target : {LayoutTarget::Screen, LayoutTarget::Print}) {
                SCOPED_TRACE(testing::Message() << c.what << (above ? " above" : " below") << " target " << int(target));
                auto points = [&](int stem) {
                    FreshScore();
                    StaveGeometries().ForgetAll();
                    MakeStave(1, StaveY);
                    const int a = Note(1, 100, c.p1, c.d, stem);
                    const int b = Note(1, 160, c.p2, c.d, stem);
                    if (c.beamed)
                        Beam(1, a, b);
                    Tie(1, a, b, above);
                    return ComputeTieBack(score, 1, b, target).points;
                };
                const int drawn = c.p1 + c.p2 >= 0 ? stemDown : stemUp;
                const TTiePoints chosen = points(drawn);
                const TTiePoints automatic = points(stemAuto);
                for (std::size_t k = 0; k < 3; ++k) {
                    EXPECT_EQ(automatic[k].x, chosen[k].x) << "point " << k;
                    EXPECT_EQ(automatic[k].y, chosen[k].y) << "point " << k;
                }
                // Over the heads of stem-down notes, under those of stem-up ones.
                if (above == (drawn == stemDown)) {
                    const int headY = StaveY - (above ? std::max(c.p1, c.p2) : std::min(c.p1, c.p2)) * 4;
                    if (above)
                        EXPECT_LT(automatic[1].y, headY);
                    else
                        EXPECT_GT(automatic[1].y, headY);
                }
            }
}

TEST_F(TieGeometryTest, MiddleRiseGrowsWithLengthAndAvoidsLines)
{
    MakeStave(1, StaveY);
    score.Stave(1).lines = 0;
    struct Case {
        int len;
        bool flat;
        int rise;
    };
    const Case cases[] = {{4, false, 2}, {6, false, 2}, {100, true, 5}, {100, false, 8}, {300, false, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.len);
        EXPECT_EQ(TieMiddleY(score, 1, {0, 130}, {c.len, 130}, c.flat, 1) - 130, c.rise);
        EXPECT_EQ(TieMiddleY(score, 1, {0, 130}, {c.len, 130}, c.flat, -1) - 130, -c.rise);
    }
    // On a five-line stave a middle falling on a line moves 2 away from it.
    score.Stave(1).lines = 5;
    EXPECT_EQ(NudgeOffStaveLine(score, 1, 108, 1), 110);
    EXPECT_EQ(NudgeOffStaveLine(score, 1, 108, -1), 106);
    EXPECT_EQ(NudgeOffStaveLine(score, 1, 109, 1), 110);
    EXPECT_EQ(NudgeOffStaveLine(score, 1, 107, -1), 106);
    EXPECT_EQ(NudgeOffStaveLine(score, 1, 104, 1), 104);
    EXPECT_EQ(NudgeOffStaveLine(score, 1, 140, 1), 140);
}

TEST_F(TieGeometryTest, CloseNotesArePushedApart)
{
    MakeStave(1, StaveY);
    Note(1, 100, -1, durSemibreve, stemNone);
    Note(1, 108, -1, durSemibreve, stemNone);
    const TTiePoints points = Points(1, 1, 2, false);
    EXPECT_GE(points[2].x - points[0].x, 4);
    EXPECT_EQ(points[1].x, (points[0].x + points[2].x) / 2);
}

// A stem-side tie between beamed notes attaches at the tail points the beam
// layout gives; the notes keep none.
TEST_F(TieGeometryTest, StemSideTieOfBeamedNotesUsesTheTailPoints)
{
    for (LayoutTarget target : {LayoutTarget::Screen, LayoutTarget::Print}) {
        SCOPED_TRACE(int(target));
        FreshScore();
        StaveGeometries().ForgetAll();
        MakeStave(1, StaveY);
        score.Stave(1).lines = 0;
        const int a = Note(1, 100, -1, durQuaver, stemUp);
        const int b = Note(1, 160, 0, durQuaver, stemUp);
        Beam(1, a, b);
        TTiePoints points{};
        TieEndPoints(score, target, 1, PackTie(a, b, true, false), points);
        EXPECT_EQ(Val(N(1, a).fby), 0);
        const TNoteData l = NoteWithGeometry(score, 1, a, target);
        const TNoteData r = NoteWithGeometry(score, 1, b, target);
        ASSERT_NE(Val(l.fby), 0);
        const int yOff = target == LayoutTarget::Print ? 0 : -3;
        EXPECT_EQ(points[0].y, l.fby + yOff - 2);
        EXPECT_EQ(points[2].y, r.fby + yOff - 2);
        const std::int32_t y0 = points[0].y, y2 = points[2].y;   // copies: the records are packed
        EXPECT_LT(points[1].y, std::min(y0, y2));
    }
}

// The stave's kept ties are the ones laid out afresh, for every target, and
// follow every change to what they are laid out from.
TEST_F(TieGeometryTest, KeptTiesAreTheFreshOnesAndFollowTheStave)
{
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"nothing", [] {}},
        {"pitch of the right note", [this] { N(1, 2).p = 2; score.Stave(1).objects[2].y = StaveY - 8; }},
        {"head moved without its pitch", [this] { score.Stave(1).objects[1].y += 4; }},
        {"tie turned over", [this] { N(1, 2).t_ov = 1; }},
        {"tie made flat", [this] { N(1, 2).tieFlags = 4; }},
        {"stem of a beamed note", [this] { N(1, 4).s = stemDown; }},
        {"stave lines", [this] { score.Stave(1).lines = 1; }},
        {"stave moved", [this] { score.Stave(1).sy += 12; }},
        {"stave made small", [this] { score.Stave(1).size = 1; }},
    };
    for (const Case& c : cases)
        for (LayoutTarget target : {LayoutTarget::Screen, LayoutTarget::Preview, LayoutTarget::Print}) {
            SCOPED_TRACE(testing::Message() << c.what << " target " << int(target));
            FreshScore();
            StaveGeometries().ForgetAll();
            MakeStave(1, StaveY);
            // A tie at the heads, and one on the stem side of two beamed
            // quavers.
            Note(1, 100, -1, durCrotchet, stemUp);
            Note(1, 160, -1, durCrotchet, stemUp);
            Tie(1, 1, 2, false);
            const int a = Note(1, 220, -1, durQuaver, stemUp);
            const int b = Note(1, 260, 0, durQuaver, stemUp);
            Beam(1, a, b);
            Tie(1, a, b, true);
            const TTieGeometry before = KeptTieBack(score, 1, 2, target);
            ASSERT_TRUE(before.present);
            c.change();
            for (int right : {2, b}) {
                SCOPED_TRACE(right);
                ExpectSameTie(KeptTieBack(score, 1, right, target), ComputeTieBack(score, 1, right, target));
            }
            EXPECT_FALSE(KeptTieBack(score, 1, 1, target).present);
        }
}

// A beam from one stave to the next: its layout, and a tie on its stem side,
// follow a change to either stave.
TEST_F(TieGeometryTest, BeamAcrossStavesFollowsBothStaves)
{
    MakeStave(1, StaveY);
    MakeStave(2, StaveY + 100);
    const int a = Note(1, 100, -4, durQuaver, stemDown);
    const int b = Note(1, 140, -3, durQuaver, stemDown);
    const int c = Note(2, 180, 4, durQuaver, stemUp);
    Beam(1, a, b);
    N(1, b).b_rt = std::uint8_t(c);
    N(1, b).bodn = 1;
    N(2, c).b_lf = std::uint8_t(b);
    N(2, c).b_bup = 1;
    Tie(1, a, b, false);

    auto expectFresh = [&] {
        TBeamGroupGeometry fresh;
        ASSERT_TRUE(ComputeBeamGroup(score, 1, a, LayoutTarget::Screen, fresh));
        ASSERT_EQ(fresh.notes.size(), 3u);
        for (const TBeamMember& m : fresh.notes) {
            TPoint32 beam{}, tail{};
            BeamPointsOf(score, m.stave, m.index, LayoutTarget::Screen, beam, tail);
            EXPECT_EQ(Val(beam.y), Val(m.n.beamPoint.y)) << m.stave << ":" << m.index;
            EXPECT_EQ(Val(tail.y), Val(m.n.fby)) << m.stave << ":" << m.index;
        }
        ExpectSameTie(KeptTieBack(score, 1, b, LayoutTarget::Screen), ComputeTieBack(score, 1, b, LayoutTarget::Screen));
    };
    expectFresh();
    TPoint32 before{}, tail{};
    BeamPointsOf(score, 1, a, LayoutTarget::Screen, before, tail);
    const TTieGeometry tieBefore = KeptTieBack(score, 1, b, LayoutTarget::Screen);

    // The lower stave's note moves down: the beam line tilts with it.
    N(2, c).p = -6;
    score.Stave(2).objects[c].y = StaveY + 100 + 24;
    expectFresh();
    TPoint32 after{};
    BeamPointsOf(score, 1, a, LayoutTarget::Screen, after, tail);
    EXPECT_NE(after.y, before.y);
    EXPECT_NE(Val(KeptTieBack(score, 1, b, LayoutTarget::Screen).points[0].y), Val(tieBefore.points[0].y));

    // And the other way about: the upper stave moves.
    score.Stave(1).sy -= 20;
    for (int i : {a, b})
        score.Stave(1).objects[i].y -= 20;
    expectFresh();
}

// A tie across the system break is drawn as two halves: the first from the
// note to its stave's end, bent the way its continuation is; the second
// from past the clef and key signature to the continuing note.
TEST_F(TieGeometryTest, HalvesOfATieAcrossTheSystemBreak)
{
    MakeStave(1, 60);
    MakeStave(2, 160);
    Name(1, "Violin");
    Name(2, "violin ");
    const int first = Note(1, 300, -1, durSemibreve, stemNone);
    N(1, first).t_rt = CrossSystemTie;
    AddClef(2, 26, 0);
    score.Stave(2).objects[score.Stave(2).nobj].sy = 0;
    const int cont = Note(2, 200, -1, durSemibreve, stemNone);
    N(2, cont).t_lf = CrossSystemTie;
    N(2, cont).t_ov = 1;

    const THalfTies halves = HalfTiesOf(score, 2, cont);
    ASSERT_EQ(halves.count, 2);
    const THalfTie& second = halves.ties[0];
    const THalfTie& firstHalf = halves.ties[1];
    EXPECT_EQ(second.stave, 2);
    EXPECT_EQ(firstHalf.stave, 1);
    EXPECT_EQ(firstHalf.index, first);
    // Above both notes, the first half reaching the stave's end.
    EXPECT_EQ(Val(second.geometry.points[2].x), 200 - 6);
    EXPECT_LT(Val(second.geometry.points[1].y), 164 - 4);
    EXPECT_EQ(Val(firstHalf.geometry.points[0].x), 306);
    EXPECT_EQ(Val(firstHalf.geometry.points[2].x), 380);
    EXPECT_LT(Val(firstHalf.geometry.points[1].y), 64 - 4);
    EXPECT_EQ(N(1, first).t_ov, 0);

    // On another page the first half is drawn with its own page.
    score.Stave(1).pagen = 2;
    EXPECT_EQ(HalfTiesOf(score, 2, cont).count, 1);
}

} // namespace
