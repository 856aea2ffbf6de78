/*
 * Checks what deleting a stave does to the staves that remain: their order and numbers, system
 * flags, bar lines, vertical positions and the session's current stave. Each test builds a small
 * score of named staves, deletes by number and reads the result back. Staves are renumbered by a
 * deletion, so the names tell which one now sits at a given number.
 */
#include "model/stave_deletion.h"

#include "model/score_fixture.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class StaveDeletionTest : public ScoreTest {
protected:
    // Staves named "1".."count", each 100 units below the one before, with
    // its extents 20 above and below its middle line.
    void MakeNamed(int count)
    {
        MakeStaves(count);
        for (int n = 1; n <= count; ++n) {
            TStave& s = score.Stave(n);
            s.sname.assign(std::to_string(n));
            s.sy = 100 * n;
            s.miny = s.sy - 20;
            s.maxy = s.sy + 20;
            // The x differs from stave to stave, so a note shows which stave it came from; its y
            // lies on the middle line, so it must shift along with the stave.
            Append(n, otNote, 50 + n).y = s.sy;
        }
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int n = 1; n <= score.NStaves; ++n)
            names.push_back(score.Stave(n).sname.str());
        return names;
    }
};

TEST_F(StaveDeletionTest, LaterStavesMoveUpAndTheLastSlotIsFreed)
{
    MakeNamed(5);
    // The last stave goes first, so that number 2 still means the stave named 2 in the next call.
    // Two deletions from five empty slots 5 and 4.
    ASSERT_TRUE(DeleteStave(score, session, 5));
    ASSERT_TRUE(DeleteStave(score, session, 2));
    EXPECT_EQ(Names(), (std::vector<std::string>{"1", "3", "4"}));
    EXPECT_EQ(score.NStaves, 3);
    EXPECT_EQ(Val(score.Stave(2).objects[1].x), 53) << "the objects go with their stave";
    EXPECT_FALSE(score.Staves[4]);
    EXPECT_FALSE(score.Staves[5]);
}

TEST_F(StaveDeletionTest, TheStaveAboveTakesOverTheSystemAndBracketFlags)
{
    struct Case {
        const char* name;
        bool join, brackdown, bthru;
    };
    const Case cases[] = {
        {"the last stave of a system", false, false, false},
        {"a middle stave", true, true, true},
        {"a stave joined without bar lines through", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeNamed(4);
        // All three flags start out true on the stave above, so a false afterwards must have come
        // from the deleted stave. If join stayed true when the last stave of a system went, stave
        // 2 would be tied to stave 4 of the next system.
        score.Stave(2).join = true;
        score.Stave(2).brackdown = true;
        score.Stave(2).bthru = true;
        score.Stave(3).join = c.join;
        score.Stave(3).brackdown = c.brackdown;
        score.Stave(3).bthru = c.bthru;
        ASSERT_TRUE(DeleteStave(score, session, 3));
        EXPECT_EQ(bool(score.Stave(2).join), c.join);
        EXPECT_EQ(bool(score.Stave(2).brackdown), c.brackdown);
        EXPECT_EQ(bool(score.Stave(2).bthru), c.bthru);
        EXPECT_EQ(score.Stave(3).sname.str(), "4");
    }
}

TEST_F(StaveDeletionTest, NumbersOutsideTheScoreChangeNothing)
{
    MakeNamed(2);
    // With two staves, 3 is the first number past the end.
    for (int n : {-1, 0, 3, MaxStaves + 1}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(DeleteStave(score, session, n));
        EXPECT_FALSE(DeleteStaveCloseGap(score, session, n));
        EXPECT_EQ(Names(), (std::vector<std::string>{"1", "2"}));
    }
}

TEST_F(StaveDeletionTest, TheCurrentStaveStaysWithinTheScore)
{
    MakeNamed(3);
    // The current stave is the one deleted, and number 3 no longer exists afterwards, so it has to
    // drop to 2.
    session.CurStave = 3;
    DeleteStave(score, session, 3);
    EXPECT_EQ(session.CurStave, 2);
}

TEST_F(StaveDeletionTest, ClosingTheGapMovesTheRestOfThePageUp)
{
    MakeNamed(5);
    Pages({1, 1, 1, 1, 2});
    ASSERT_TRUE(DeleteStaveCloseGap(score, session, 2));
    EXPECT_EQ(Names(), (std::vector<std::string>{"1", "3", "4", "5"}));
    // The shift is 300 - 200 = 100, applied to the stave, its extents and its objects alike: miny
    // goes from 280 to 180 and the note's y from 300 to 200.
    EXPECT_EQ(Val(score.Stave(2).sy), 200) << "stave 3 took the place of stave 2";
    EXPECT_EQ(Val(score.Stave(2).miny), 180);
    EXPECT_EQ(Val(score.Stave(2).objects[1].y), 200);
    EXPECT_EQ(Val(score.Stave(3).sy), 300);
    EXPECT_EQ(Val(score.Stave(4).sy), 500) << "the next page keeps its place";
}

TEST_F(StaveDeletionTest, TheLastStaveOfAPageLeavesNoGapToClose)
{
    MakeNamed(4);
    Pages({1, 1, 2, 2});
    // The stave after the deleted one is on page 2, so nothing on page 1 is left to move and both
    // later staves keep their 300 and 400.
    ASSERT_TRUE(DeleteStaveCloseGap(score, session, 2));
    EXPECT_EQ(Names(), (std::vector<std::string>{"1", "3", "4"}));
    EXPECT_EQ(Val(score.Stave(2).sy), 300);
    EXPECT_EQ(Val(score.Stave(3).sy), 400);
}

// Stave 1 alone, staves 2 and 3 a system whose bar lines stand on stave 2,
// stave 4 alone: deleting stave 2 leaves two systems apart, the stave after
// it opening its own with the bar lines.
TEST_F(StaveDeletionTest, AStaveOpeningItsSystemHandsTheBarLinesToTheNext)
{
    MakeNamed(4);
    score.Stave(2).join = true;
    score.Stave(2).showbn = 1;
    // Appended right to left, so that the x order expected below can't come from merely copying
    // them in sequence.
    for (int x : {250, 150})
        Append(2, otBarline, x).y = score.Stave(2).sy;
    ASSERT_TRUE(DeleteStave(score, session, 2));
    EXPECT_EQ(Names(), (std::vector<std::string>{"1", "3", "4"}));
    // Stave 1 doesn't take over the join of the deleted stave here, unlike a stave above in the
    // same system; doing so would pull it into the system below.
    EXPECT_FALSE(score.Stave(1).join) << "the system above stays apart";
    const TStave& opening = score.Stave(2);
    std::vector<int> barlines;
    for (int i = 1; i <= opening.nobj; ++i)
        if (opening.objects[i].typ == otBarline) {
            barlines.push_back(Val(opening.objects[i].x));
            // The bar lines were at y 200 on the deleted stave and must now lie at 300, the middle
            // line of the stave that received them.
            EXPECT_EQ(Val(opening.objects[i].y), Val(opening.sy));
        }
    EXPECT_EQ(barlines, (std::vector<int>{150, 250})) << "in x order";
    EXPECT_TRUE(opening.showbn);
}

} // namespace
