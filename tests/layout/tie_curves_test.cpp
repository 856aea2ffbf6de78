/*
 * Checks that ties and slurs between notes turn into chains of otCurve objects and back. A tie
 * lives in the notes, where t_rt of the left one and t_lf of the right one hold each other's
 * object index; a curve is a chain of points linked through c_lf and c_rt. The tests link notes
 * with Tie, convert, follow the chain with Curve and count the notes whose t_lf is still set.
 * After a successful conversion they find notes by scanning, not by the indices taken before it.
 */
#include "layout/tie_curves.h"

#include "layout/kept_geometry_fixture.h"
#include "layout/tie_geometry.h"
#include "model/curve_chains.h"
#include "model/recording_boxes.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int StaveY = 100;

class TieCurves : public KeptGeometryTest {
protected:
    // Both ends must name each other, while the side is stored only in the right note. The links
    // are one byte wide, so indices have to stay below 256.
    void Tie(int stave, int left, int right, bool above)
    {
        N(stave, left).t_rt = std::uint8_t(right);
        N(stave, right).t_lf = std::uint8_t(left);
        N(stave, right).t_ov = above;
    }
    // The curve points of the stave, in chain order from the first head.
    std::vector<const TScoreObject*> Curve(int stave)
    {
        std::vector<const TScoreObject*> points;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i) {
            const TScoreObject& o = score.Stave(stave).objects[i];
            // A point without a left neighbour starts a chain. Index 0 is free to mean no
            // neighbour because objects count from 1. Only the first chain found is returned.
            if (o.typ == otCurve && o.curve.c_lf == 0) {
                for (int k = i; k != 0; k = score.Stave(stave).objects[k].curve.c_rt)
                    points.push_back(&score.Stave(stave).objects[k]);
                break;
            }
        }
        return points;
    }
};

} // namespace

TEST_F(TieCurves, ATieBecomesACurveThroughItsPoints)
{
    struct Case {
        const char* what;
        int rightPitch;
        bool tieStays;
        std::uint8_t catt1, catt2;   // first point, the others
    } const cases[] = {
        {"same pitch: the tie stays, drawn by the curve", 0, true, 0x01, 0x81},
        {"a slur between pitches: the tie goes", 2, false, 0x01, 0x01},
    };
    for (const Case& c : cases) {
        FreshScore();
        // The cases reuse stave 1, so geometry kept from the previous case is dropped.
        StaveGeometries().ForgetAll();
        MakeStave(1, StaveY);
        const int a = Note(1, 100, 0, durCrotchet, stemUp);
        const int b = Note(1, 160, c.rightPitch, durCrotchet, stemUp);
        Tie(1, a, b, false);
        N(1, b).tieFlags = 0x01;
        // Computed before the conversion, which in the slur case removes the tie these points come
        // from.
        const TTieGeometry tie = ComputeTieBack(score, 1, b, LayoutTarget::Screen);
        ASSERT_TRUE(ConvertTieToCurve(score, session, 1, b)) << c.what;
        const auto points = Curve(1);
        ASSERT_EQ(points.size(), 3u) << c.what;
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(Val(points[k]->x), Val(tie.points[k].x)) << c.what << k;
            EXPECT_EQ(Val(points[k]->y), Val(tie.points[k].y)) << c.what << k;
            EXPECT_EQ(points[k]->curve.cdep, 1);
            EXPECT_EQ(points[k]->curve.cgrad, 90);
            // For a kept tie the second and third points carry 0x80 as well; for a replaced slur
            // all three have 0x01.
            EXPECT_EQ(points[k]->curve.catt, k == 0 ? c.catt1 : c.catt2) << c.what << k;
        }
        int tied = 0;
        for (int i = 1; i <= score.Stave(1).nobj; ++i)
            if (score.Stave(1).objects[i].typ == otNote && score.Stave(1).objects[i].note.t_lf != 0)
                ++tied;
        EXPECT_EQ(tied, c.tieStays ? 1 : 0) << c.what;
    }
}

TEST_F(TieCurves, RefusalsLeaveTheStave)
{
    RecordingMessageBoxes boxes;
    MakeStave(1, StaveY);
    const int a = Note(1, 100, 0, durCrotchet, stemUp);
    const int b = Note(1, 160, 0, durCrotchet, stemUp);
    // No tie, a tie from the previous system, a rest.
    EXPECT_FALSE(ConvertTieToCurve(score, session, 1, b));
    N(1, b).t_lf = CrossSystemTie;
    EXPECT_FALSE(ConvertTieToCurve(score, session, 1, b));
    // With a valid tie in place, the 248 objects are the only reason left to refuse, and only this
    // refusal shows a message.
    Tie(1, a, b, false);
    while (score.Stave(1).nobj < 248)
        Append(1, otSymbol, 300);
    EXPECT_FALSE(ConvertTieToCurve(score, session, 1, b));
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Stave 1 is too complex to convert. Operation abandoned."}));
    EXPECT_EQ(score.Stave(1).nobj, 248);
}

TEST_F(TieCurves, SlursBetweenPitchesGoToCurvesAndComeBack)
{
    MakeStave(1, StaveY);
    const int a = Note(1, 100, 0, durCrotchet, stemUp);
    AddBar(1, 150);
    const int b = Note(1, 200, 3, durCrotchet, stemUp);
    const int c = Note(1, 250, 3, durCrotchet, stemUp);
    Tie(1, a, b, false);
    Tie(1, b, c, false);
    // Only across bars: the slur over the bar line; the tie of one pitch stays.
    EXPECT_EQ(AddTieCurves(score, session, 1, true), 1);
    EXPECT_EQ(Curve(1).size(), 3u);
    int ties = 0;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        if (score.Stave(1).objects[i].typ == otNote && score.Stave(1).objects[i].note.t_lf != 0)
            ++ties;
    EXPECT_EQ(ties, 1);
    for (const TScoreObject* p : Curve(1))
        EXPECT_EQ(p->curve.cdep, 2);

    // Back: the curve runs between the two notes again.
    EXPECT_EQ(ConvertCurvesToTies(score, 1, true), 1);
    EXPECT_TRUE(Curve(1).empty());
    // The notes are looked up by x, since adding and removing curve points can shift their
    // indices.
    int from = 0, to = 0;
    for (int i = 1; i <= score.Stave(1).nobj; ++i) {
        const TScoreObject& o = score.Stave(1).objects[i];
        if (o.typ == otNote && o.x == 100)
            from = i;
        if (o.typ == otNote && o.x == 200)
            to = i;
    }
    EXPECT_EQ(N(1, from).t_rt, to);
    EXPECT_EQ(N(1, to).t_lf, from);
}
