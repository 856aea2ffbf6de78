/*
 * Builds a small score of systems and pages and asks where a block's target lands when it steps to
 * the next or previous system or page. Each test fills the session's block and target staves, then
 * calls one function with a direction; a result of 0 means there is no such place.
 */
#include "model/block_targets.h"

#include "model/block_state.h"
#include "model/score_fixture.h"

#include <gtest/gtest.h>

namespace {

// Three systems of two staves; the third on page 2.
class BlockTargets : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        MakeSystemStaves({2, 2, 2}, 25, 775);
        Pages({1, 1, 1, 1, 2, 2});
    }
    void Block(int first, int last, int target)
    {
        session.BlockFirstStave = std::uint16_t(first);
        session.BlockLastStave = std::uint16_t(last);
        session.TargetFirstStave = std::uint16_t(target);
        // The target spans as many staves as the block: block 1..2 with target 5 gives 5..6.
        session.TargetLastStave = std::uint16_t(target + last - first);
    }
};

TEST_F(BlockTargets, FittingKeepsThePlaceInTheNeighbouringSystem)
{
    struct Case {
        int blockFirst, blockLast, target, direction;
        int expected;
    };
    const Case cases[] = {
        {1, 1, 2, 1, 4},    // the second stave of the next system
        {1, 1, 4, 1, 6},
        {1, 1, 4, -1, 2},
        {1, 1, 2, -1, 1},   // from the first system: stave 1
        {1, 1, 6, 1, 0},    // no next system
        {1, 2, 3, 1, 5},
        {1, 2, 5, 1, 0},    // would run past the last stave
    };
    for (const Case& c : cases) {
        Block(c.blockFirst, c.blockLast, c.target);
        EXPECT_EQ(FitBlockTargetStave(score, session, c.direction), c.expected)
            << c.blockFirst << ".." << c.blockLast << " to " << c.target << " by " << c.direction;
    }
}

TEST_F(BlockTargets, PagesAreBoundedByTheFirstAndLast)
{
    struct Case {
        int target, d;
        int expected;
    };
    // Stave 2 is on page 1, so a step forward gives stave 5, the first of page 2, and 5 back gives
    // 1. A step of 0 also yields 0.
    const Case cases[] = {{2, 1, 5}, {2, -1, 0}, {5, -1, 1}, {6, 1, 0}, {3, 0, 0}};
    for (const Case& c : cases) {
        Block(1, 1, c.target);
        EXPECT_EQ(TargetStaveByPages(score, session, c.d), c.expected) << c.target << " by " << c.d;
    }
}

} // namespace
