/*
 * Checks the vertical band that WorkingAreaFor leaves around a range of staves, and how
 * WorkingAreaLimits applies such a band to a y value. The fixture rebuilds the same five staves
 * before each test, so a test may repaginate them freely. Expected limits are the sy values set
 * there, with nullopt for a side without a neighbour on the page. The clamping test needs no score
 * and builds its limits directly.
 */
#include "window/working_area.h"

#include "model/records.h"
#include "model/score_fixture.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

namespace {

class WorkingAreaTest : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        // Three staves on page 1, two on page 2.
        MakeSystemStaves({1, 1, 1, 1, 1}, 20, 700);
        // Heights start again on page 2: stave 4 at 120 falls between staves 1 and 2, so a search
        // by height alone would end stave 1's band at 120 instead of 250.
        const int ys[] = {100, 250, 400, 120, 300};
        for (int n = 1; n <= 5; ++n)
            score.Stave(n).sy = ys[n - 1];
        Pages({1, 1, 1, 2, 2});
    }
};

TEST_F(WorkingAreaTest, TheBandRunsBetweenTheNeighboursOnTheSamePage)
{
    using Y = std::optional<int>;
    struct Case {
        int first, last;
        Y top, bottom;
    } cases[] = {
        {2, 2, 100, 400},               // a middle stave: its two neighbours
        {1, 1, std::nullopt, 250},      // first of page 1: open upwards
        {3, 3, 250, std::nullopt},      // last of page 1: open downwards
        {4, 4, std::nullopt, 300},      // first of page 2, though stave 3 is above it
        {5, 5, 120, std::nullopt},      // last stave of the score
        {1, 2, std::nullopt, 400},      // a block's range
        {2, 3, 100, std::nullopt},
        {3, 2, 100, std::nullopt},      // given the wrong way round
    };
    for (const Case& c : cases) {
        // Level 2 still has limits; from level 3 the band is open.
        const WorkingAreaLimits limits = WorkingAreaFor(score, session, c.first, c.last, 2, emMusic);
        EXPECT_EQ(limits.top, c.top) << c.first << ".." << c.last;
        EXPECT_EQ(limits.bottom, c.bottom) << c.first << ".." << c.last;
    }
}

TEST_F(WorkingAreaTest, ExperiencedUsersHeadersFootersAndMissingStavesHaveNoLimits)
{
    // Header and footer rows differ from the first only in mode. In 0..2 one missing end opens the
    // band, though stave 2 exists.
    struct Case {
        int first, last, level, mode;
        bool open;
    } cases[] = {
        {2, 2, 1, emMusic, false},
        {2, 2, 2, emBlockCopy, false},
        {2, 2, 3, emMusic, true},
        {2, 2, 4, emMusic, true},
        {2, 2, 1, emHeader, true},
        {2, 2, 1, emFooter, true},
        {0, 0, 1, emMusic, true},
        {0, 2, 1, emMusic, true},
        {6, 6, 1, emMusic, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorkingAreaFor(score, session, c.first, c.last, c.level, c.mode).Open(), c.open)
            << c.first << ".." << c.last << " level " << c.level << " mode " << c.mode;
}

TEST_F(WorkingAreaTest, AStaveWithoutAPageHasTheScorePaginatedFirst)
{
    Pages({1, 0, 0, 0, 0});
    const WorkingAreaLimits limits = WorkingAreaFor(score, session, 2, 2, 1, emMusic);
    for (int n = 1; n <= 5; ++n)
        EXPECT_GE(Val(score.Stave(n).pagen), 1) << "stave " << n;
    EXPECT_TRUE(limits.top.has_value());
    // Read back after the call, not written as 100, so the check holds even if paginating moves
    // stave 1.
    EXPECT_EQ(limits.top, Val(score.Stave(1).sy));
}

TEST(WorkingAreaLimitsTest, PointsAreClampedIntoTheBand)
{
    const WorkingAreaLimits band{100, 400};
    const WorkingAreaLimits below{100, std::nullopt};
    const WorkingAreaLimits open{};
    struct Case {
        const WorkingAreaLimits& limits;
        int y, clamped;
    } cases[] = {
        {band, 50, 100}, {band, 100, 100}, {band, 250, 250}, {band, 400, 400}, {band, 900, 400},
        {below, -20, 100}, {below, 5000, 5000}, {open, -20, -20}, {open, 5000, 5000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.limits.Clamp(c.y), c.clamped) << c.y;
        // Both ends count as inside: 400 stays 400 and is contained, while 900 becomes 400 and is
        // not.
        EXPECT_EQ(c.limits.Contains(c.y), c.y == c.clamped) << c.y;
    }
}

} // namespace
