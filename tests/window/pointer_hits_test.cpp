/*
 * Checks how a mouse point is turned into a stave or into part of an object. The fixture lays out
 * four staves over two pages, and each test appends objects to them and asks StaveAtPoint,
 * PointOnStave, ObjectAtPoint or HitRectsOf about chosen points. Staves and objects count from 1,
 * with stave 0 kept for header texts, so the index a test expects follows from the order in which
 * it appended its objects. Most points lie on an edge or one unit past it, which pins the exact
 * size of each box.
 */
#include "window/pointer_hits.h"

#include "model/score_fixture.h"
#include "model/symbols.h"

#include <gtest/gtest.h>

namespace {

class PointerHitsTest : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        // Two staves of page 1, a small one on page 1 too, one on page 2.
        MakeSystemStaves({2, 1, 1}, 20, 700);
        // `sy` is the middle of a stave. Staves 1 and 4 share the value 100, so only the page can
        // tell them apart.
        score.Stave(1).sy = 100;
        score.Stave(2).sy = 200;
        score.Stave(3).sy = 300;
        score.Stave(3).size = 1;
        score.Stave(4).sy = 100;
        Pages({1, 1, 1, 2});
    }

    TScoreObject& Add(int stave, TObjectType type, int x, int y)
    {
        TScoreObject& o = Append(stave, type, x);
        o.y = y;
        return o;
    }
    // A rest is a note object with its `rest` flag set. Its value `d` matters here because the
    // height of the box depends on it.
    TScoreObject& Rest(int stave, int x, int y, int d)
    {
        TScoreObject& o = Add(stave, otNote, x, y);
        o.note.rest = 1;
        o.note.d = std::uint8_t(d);
        return o;
    }
    // `relx` and `rely` are the far end measured from the start: 80 and 20 from (100, 60) give an
    // end at (180, 80).
    TScoreObject& Line(int stave, int x, int y, int relx, int rely)
    {
        TScoreObject& o = Add(stave, otLine, x, y);
        o.line.relx = std::int16_t(relx);
        o.line.rely = std::int16_t(rely);
        return o;
    }
};

TEST_F(PointerHitsTest, RectanglesIncludeTheirLeftAndTopEdgesButNotTheOthers)
{
    // The corners are (10, 20) and (30, 40). The last point inside is (29, 39), so two rectangles
    // sharing an edge never both claim a point.
    const Rect r{10, 20, 30, 40};
    EXPECT_TRUE(PtInRect(r, {10, 20}));
    EXPECT_TRUE(PtInRect(r, {29, 39}));
    EXPECT_FALSE(PtInRect(r, {30, 25}));
    EXPECT_FALSE(PtInRect(r, {15, 40}));
    EXPECT_FALSE(PtInRect(r, {9, 25}));
}

TEST_F(PointerHitsTest, StavesAreFoundOnTheirLinesBandOfThePageShown)
{
    // An ordinary stave reaches 16 each way from its middle: stave 1 at 100 takes y 84 to 115. The
    // small stave 3 at 300 takes 290 to 309.
    struct Case {
        int page;
        Point p;
        int stave;
    } cases[] = {
        {1, {100, 100}, 1},
        {1, {20, 84}, 1},      // left and top edge
        {1, {700, 100}, -1},   // right end excluded
        {1, {100, 116}, -1},   // bottom edge excluded
        {1, {100, 83}, -1},
        {1, {100, 210}, 2},
        {1, {100, 309}, 3},    // a small stave's band is 10 each way
        {1, {100, 311}, -1},
        {2, {100, 100}, 4},    // the page shown decides
        {3, {100, 100}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StaveAtPoint(score, c.page, c.p), c.stave) << c.p.x << "," << c.p.y << " page " << c.page;
    // Numbers outside 1 to 4 must give false, even for a point that lies on a real stave.
    EXPECT_FALSE(PointOnStave(score, 0, {100, 100}));
    EXPECT_FALSE(PointOnStave(score, 5, {100, 100}));
}

TEST_F(PointerHitsTest, TheFirstObjectThatHoldsThePointWinsInStaveThenIndexOrder)
{
    // A bar line on stave 1 reaching down, and a rest on stave 2 at the same
    // place: the upper stave wins, then the lower index.
    Add(2, otBarline, 300, 200);
    Rest(1, 300, 196, durCrotchet);   // y -/+ 16 reaches 211
    Rest(1, 302, 196, durCrotchet);
    // All three objects hold this point: the rests span x 295 to 304 and 297 to 306, and both
    // reach down to y 211.
    ObjectHit hit = ObjectAtPoint(score, 1, {300, 205}, emMusic);
    ASSERT_TRUE(hit.found);
    EXPECT_EQ(hit.stave, 1);
    EXPECT_EQ(hit.object, 1);
    EXPECT_EQ(hit.part, gpObject);
    // Below the rests only the bar line holds it.
    hit = ObjectAtPoint(score, 1, {300, 213}, emMusic);
    EXPECT_EQ(hit.stave, 2);
    EXPECT_EQ(hit.object, 1);
}

TEST_F(PointerHitsTest, RestsAreTallerBelowAMinim)
{
    // A crotchet rest reaches 16 each way, so y 84 to 115. A minim rest reaches 8, so 92 to 107.
    // Sideways it is 5 each way, with x 95 in and 105 out.
    Rest(1, 100, 100, durCrotchet);
    Rest(1, 200, 100, durMinim);
    EXPECT_TRUE(ObjectAtPoint(score, 1, {100, 115}, emMusic).found);
    EXPECT_FALSE(ObjectAtPoint(score, 1, {100, 116}, emMusic).found);
    EXPECT_TRUE(ObjectAtPoint(score, 1, {200, 107}, emMusic).found);
    EXPECT_FALSE(ObjectAtPoint(score, 1, {200, 108}, emMusic).found);
    EXPECT_FALSE(ObjectAtPoint(score, 1, {105, 100}, emMusic).found);   // right edge
    EXPECT_TRUE(ObjectAtPoint(score, 1, {95, 100}, emMusic).found);
}

TEST_F(PointerHitsTest, ObjectsOfSmallStavesAreNeverFound)
{
    // The point is the very middle of the rest, so only the stave's small size can keep it from
    // being found.
    Rest(3, 100, 300, durCrotchet);
    EXPECT_FALSE(ObjectAtPoint(score, 1, {100, 300}, emMusic).found);
}

TEST_F(PointerHitsTest, LineHandlesAreFoundOnlyWhenNoBodyHoldsThePoint)
{
    Line(1, 100, 60, 80, 20);   // end (180, 80), middle (140, 70)
    ObjectHit hit = ObjectAtPoint(score, 1, {101, 61}, emMusic);
    EXPECT_EQ(hit.part, gpObject);
    // The point is 2 off the end each way, so a handle is a small box and not a single spot.
    hit = ObjectAtPoint(score, 1, {178, 82}, emMusic);
    EXPECT_TRUE(hit.found);
    EXPECT_EQ(hit.part, gpEnd);
    hit = ObjectAtPoint(score, 1, {140, 70}, emMusic);
    EXPECT_EQ(hit.part, gpMiddle);
    // This point is inside the rectangle spanned by the line but near none of its three handles,
    // so that rectangle as a whole is no target.
    EXPECT_FALSE(ObjectAtPoint(score, 1, {160, 60}, emMusic).found);

    // A body under the line's end wins even though it comes later.
    Add(1, otBarline, 180, 80);
    hit = ObjectAtPoint(score, 1, {179, 80}, emMusic);
    EXPECT_EQ(hit.object, 2);
    EXPECT_EQ(hit.part, gpObject);
}

TEST_F(PointerHitsTest, HairpinJawEndsAreItsHandles)
{
    // The jaw opens at x 100 + 60 = 160, 8 above and below y 160. The lower tip at 168 answers as
    // gpMiddle and the upper one at 152 as gpEnd.
    TScoreObject& h = Add(2, otHairpin, 100, 160);
    h.hairpin.hwid = 60;
    h.hairpin.high = 8;
    EXPECT_EQ(ObjectAtPoint(score, 1, {160, 168}, emMusic).part, gpMiddle);
    EXPECT_EQ(ObjectAtPoint(score, 1, {160, 152}, emMusic).part, gpEnd);
    EXPECT_EQ(ObjectAtPoint(score, 1, {100, 160}, emMusic).part, gpObject);
}

TEST_F(PointerHitsTest, HeaderAndFooterTextsCountOnlyInTheirOwnMode)
{
    // Stave 0 needs its record before anything can be appended to it.
    AllocateStave(score, 0);
    TScoreObject& head = Append(0, otHeadertext, 50);
    head.y = 10;
    head.piece.emel = 30;   // the melisma handle needs no text metrics
    // The handle sits at x 50 + 30 = 80, on the text's own y.
    const Point handle{80, 10};
    EXPECT_FALSE(ObjectAtPoint(score, 1, handle, emMusic).found);
    EXPECT_FALSE(ObjectAtPoint(score, 1, handle, emFooter).found);
    const ObjectHit hit = ObjectAtPoint(score, 1, handle, emHeader);
    EXPECT_TRUE(hit.found);
    EXPECT_EQ(hit.stave, 0);
    EXPECT_EQ(hit.part, gpEnd);
}

TEST_F(PointerHitsTest, ShapesAndTempoMarksHaveTheirOwnBoxes)
{
    TScoreObject& circle = Add(1, otDrawobject, 100, 50);
    circle.draw.dtyp = 0;
    circle.draw.p1x = 12;
    TScoreObject& box = Add(1, otDrawobject, 300, 40);
    box.draw.dtyp = 2;
    box.draw.p1x = -40;   // drawn leftwards: normalised
    box.draw.p1y = 20;
    TScoreObject& tempo = Add(2, otTempo, 400, 150);
    tempo.tempo.leftExtent = -10;
    tempo.tempo.rightExtent = 50;
    // The circle's box counts, not its outline: (89, 61) is about 15.6 from the centre, beyond the
    // radius of 12, yet it hits.
    EXPECT_EQ(ObjectAtPoint(score, 1, {89, 61}, emMusic).object, 1);
    EXPECT_FALSE(ObjectAtPoint(score, 1, {112, 50}, emMusic).found);
    // A width of -40 from x 300 makes the box run from 260 to 299, and x 300 is its excluded right
    // edge.
    EXPECT_EQ(ObjectAtPoint(score, 1, {270, 55}, emMusic).object, 2);
    EXPECT_FALSE(ObjectAtPoint(score, 1, {300, 55}, emMusic).found);
    const ObjectHit hit = ObjectAtPoint(score, 1, {390, 145}, emMusic);
    EXPECT_EQ(hit.stave, 2);
    EXPECT_FALSE(ObjectAtPoint(score, 1, {390, 165}, emMusic).found);
}

TEST_F(PointerHitsTest, AnAccidentalTakesItsGlyphFromItsKindFirst)
{
    TScoreObject& a = Add(1, otAccidental, 200, 100);
    a.accidental.atyp = 1;   // sharp
    // Cleared so that the 46 expected below can only come from HitRectsOf, which writes the glyph
    // number into the object as it measures it.
    a.sy = 0;
    const ObjectHitRects r = HitRectsOf(score, 1, 1, emMusic);
    EXPECT_EQ(score.Stave(1).objects[1].sy, 46);
    ASSERT_TRUE(r.hasFirst);
    const SymbolBox& box = SymbolMetrics(46);
    // The box is the glyph's own, moved by the glyph's offset and by 23 left and 31 up from the
    // object's position.
    EXPECT_EQ(r.first.left, 200 - 23 + box.left + SymbolOffsets[46].x);
    EXPECT_EQ(r.first.bottom, 100 - 31 + box.bottom + SymbolOffsets[46].y);
}

} // namespace
