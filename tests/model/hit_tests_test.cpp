/*
 * Checks how a point on the page is matched to an object or a stave. ObjectDistance gives the
 * measure, NearestObjectOnStave picks the smallest on the current stave, and HighlightObjectAt
 * moves the drag highlight to the object found; the lookups by x alone and by stave are tested
 * separately. Objects and staves count from 1, so an object result of 0 means nothing was found.
 * FarDistance marks an object that cannot be picked.
 */
#include "model/hit_tests.h"

#include "block_fixture.h"

#include "model/frame.h"

#include <gtest/gtest.h>

namespace {

class HitTest : public BlockTest {};

TEST_F(HitTest, ObjectDistanceByType)
{
    MakeScore(1);
    struct Case {
        const char* name;
        TObjectType type;
        int x, y;
        Point point;
        int expect;
        void (*setup)(TScoreObject&);
    };
    auto none = [](TScoreObject&) {};
    // Distances add the x and y differences: the note is 10 + 5 = 15 away. Beside an upright or
    // level line only the gap across it counts, as long as the point lies within its length.
    // Otherwise its middle is used: for the upright line from 40 to 70 that is (100, 55), so (104,
    // 80) gives 4 + 25 = 29. The slanted line has its middle at (110, 55), giving 2 + 3 = 5.
    const Case cases[] = {
        {"note", otNote, 100, 50, {110, 45}, 15, none},
        {"nothing", otNothing, 100, 50, {100, 50}, FarDistance, none},
        {"upright line beside it", otLine, 100, 40, {104, 60}, 4, [](TScoreObject& o) { o.line.rely = 30; }},
        {"upright line drawn upwards", otLine, 100, 70, {97, 60}, 3, [](TScoreObject& o) { o.line.rely = -30; }},
        {"upright line, point beyond its end", otLine, 100, 40, {104, 80}, 29,
         [](TScoreObject& o) { o.line.rely = 30; }},
        {"level line", otLine, 100, 50, {120, 47}, 3, [](TScoreObject& o) { o.line.relx = 40; }},
        {"slanted line to its middle", otLine, 100, 50, {112, 58}, 5,
         [](TScoreObject& o) { o.line.relx = 20; o.line.rely = 10; }},
        {"curve point", otCurve, 100, 50, {103, 50}, FarDistance, none},
        {"page text", otPageText, 100, 50, {100, 52}, 2, none},
        {"continuation piece", otPageText, 100, 50, {100, 50}, FarDistance,
         [](TScoreObject& o) { o.piece.tatt = 1 << tfContinuation; }},
        {"footer piece", otFootertext, 100, 50, {100, 50}, FarDistance,
         [](TScoreObject& o) { o.piece.tatt = 1 << tfContinuation; }},
        {"hairpin", otHairpin, 100, 50, {90, 60}, 20, none},
        {"tie", otTie, 100, 50, {100, 50}, FarDistance, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScoreObject o;
        ClearObject(o);
        o.typ = c.type;
        o.x = std::int16_t(c.x);
        o.y = c.y;
        // Runs after the common fields are set, so a case adds only what its type needs.
        c.setup(o);
        EXPECT_EQ(ObjectDistance(score, session, c.point, o), c.expect);
    }

    TScoreObject curve;
    ClearObject(curve);
    curve.typ = otCurve;
    curve.x = 100;
    curve.y = 50;
    // The same curve point was out of reach above; the stave's edit flag alone makes it count.
    score.Stave(1).staveEdit = 1;
    EXPECT_EQ(ObjectDistance(score, session, {103, 50}, curve), 3) << "curve points count while the stave is edited";
}

TEST_F(HitTest, NearestObjectOnStave)
{
    MakeScore(2);
    EXPECT_EQ(NearestObjectOnStave(score, session, {100, 100}, false), 0) << "an empty stave";
    TScoreObject& piece = Add(1, otPageText, 0, 100);   // 1: never picked
    piece.piece.tatt = 1 << tfContinuation;
    Add(1, otNote, 100, 100);                           // 2
    Add(1, otNote, 130, 100);                           // 3
    struct Case {
        Point point;
        bool strict;
        int expect;
    };
    // The strict search accepts up to 25: from x 155 the note at 130 is found, from 156 it is not.
    // At (2, 100) the continuation piece is only 2 away but is passed over, so the loose search
    // returns the note 98 away and the strict one nothing.
    const Case cases[] = {
        {{110, 100}, false, 2},
        {{115, 100}, false, 2},   // a tie goes to the first
        {{125, 104}, false, 3},
        {{2, 100}, false, 2},     // far, but nothing else can be picked
        {{2, 100}, true, 0},
        {{125, 100}, true, 3},
        {{156, 100}, true, 0},    // 26 away
        {{155, 100}, true, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestObjectOnStave(score, session, c.point, c.strict), c.expect) << c.point.x << "," << c.point.y;
    session.CurStave = 2;
    EXPECT_EQ(NearestObjectOnStave(score, session, {110, 100}, false), 0) << "only the current stave";
}

TEST_F(HitTest, HighlightMovesTheDragHighlight)
{
    MakeScore(1);
    Add(1, otNote, 100, 100);
    Add(1, otNote, 200, 104);
    session.DragObject = 1;

    // Object 2 is 10 + 4 = 14 away. The highlight leaves object 1, which is redrawn in plain ink,
    // and the drag origin and the pointer move to object 2's own position, not to the point asked
    // for.
    EXPECT_EQ(HighlightObjectAt(score, session, settings, 190, 100, true), 2);
    EXPECT_EQ(session.DragObject, 2);
    EXPECT_EQ(session.DragOriginX, 200);
    EXPECT_EQ(session.DragOriginY, 104);
    EXPECT_EQ(view.drawn, (std::vector<RecordingBlockView::Drawn>{{1, 1, settings.InkColour}}));
    EXPECT_EQ(view.moving.size(), 2u);
    EXPECT_EQ(view.staveLines, std::vector<int>{1});
    EXPECT_EQ(window.pointer, (std::vector<Point>{{200, 104}}));

    view.drawn.clear();
    // Nothing lies near x 400, so the old highlight is still removed and DragObject becomes 0.
    EXPECT_EQ(HighlightObjectAt(score, session, settings, 400, 100, true), 0);
    EXPECT_EQ(session.DragObject, 0);
    EXPECT_EQ(view.drawn, (std::vector<RecordingBlockView::Drawn>{{1, 2, settings.InkColour}}));
    EXPECT_EQ(window.pointer.size(), 1u) << "nothing found: the pointer stays";
}

TEST_F(HitTest, NearestObjectToX)
{
    MakeScore(2);
    Add(1, otNote, 100, 100);
    Add(1, otBarline, 130, 100);
    Add(1, otNote, 160, 100);
    // Only x counts, bar lines take part like notes, and there is no distance limit: 1000 still
    // finds the last object.
    EXPECT_EQ(NearestObjectToX(score, 112, 1), 1);
    EXPECT_EQ(NearestObjectToX(score, 115, 1), 1) << "the first on a tie";
    EXPECT_EQ(NearestObjectToX(score, 140, 1), 2);
    EXPECT_EQ(NearestObjectToX(score, 1000, 1), 3);
    EXPECT_EQ(NearestObjectToX(score, 100, 2), 0) << "an empty stave";
}

TEST_F(HitTest, NearestStaveOfThePageShown)
{
    MakeScore(4);                // middle lines at 100, 220, 340, 460
    score.Stave(2).minx = 300;         // starts right of the pointer below
    score.Stave(4).pagen = 2;
    score.Stave(3).maxx = 600;
    struct Case {
        int x, y;
        int expect;
    };
    // In the second case stave 3 is 110 away and stave 1 is 130, so 3 wins once stave 2 is ruled
    // out. In the fourth, stave 3 costs 40 + 50 = 90 against 80 for stave 2.
    const Case cases[] = {
        {200, 110, 1},
        {200, 230, 3},   // stave 2 is nearer but starts right of x
        {200, 500, 3},   // stave 4 lies on the next page
        {650, 300, 2},   // stave 3 is 40 away in y but x lies 50 beyond its end
        {10, 220, 1},    // no stave starts left of x: the page's first
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestStaveToPoint(score, 1, c.x, c.y), c.expect) << c.x << "," << c.y;
    // Stave 4 is the only one on page 2, so it is chosen although y 100 is far from its middle
    // line.
    EXPECT_EQ(NearestStaveToPoint(score, 2, 200, 100), 4);
}

} // namespace
