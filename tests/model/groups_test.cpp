/*
 * Checks how neighbouring staves are gathered into systems, braces, bar-line groups and pages.
 * Each test builds a small score, sets link flags or page numbers on its staves, and compares the
 * ranges and yes/no answers of the model functions with values worked out by hand. Staves count
 * from 1, and a link on stave n ties it to stave n + 1. Message boxes are recorded, so page
 * lookups can also be checked for the problem they report.
 */
#include "model/groups.h"
#include "model/recording_boxes.h"

#include "score_fixture.h"
#include "support/field_value.h"

#include <string>
#include <vector>

namespace {

class Groups : public ScoreTest {
protected:
    RecordingMessageBoxes boxes;
};

} // namespace

TEST_F(Groups, SystemsAreRunsOfJoinedStaves)
{
    // Systems: 1-3, 4, 5-6.
    MakeStaves(6);
    Join({1, 2, 5});
    struct Case {
        int stave;
        StaveRange system;
    };
    // Stave numbers outside the score take the nearest real stave: 0 answers like stave 1, and 99
    // like stave 6.
    const Case cases[] = {
        {0, {1, 3}}, {1, {1, 3}}, {2, {1, 3}}, {3, {1, 3}},
        {4, {4, 4}}, {5, {5, 6}}, {6, {5, 6}}, {99, {5, 6}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetStaveGroup(score, c.stave), c.system) << "stave " << c.stave;
        EXPECT_EQ(SystemTopOf(score, c.stave), c.system.first);
        EXPECT_EQ(SystemBottomOf(score, c.stave), c.system.last);
        EXPECT_EQ(StavesInSystem(score, c.stave), c.system.last - c.system.first + 1);
    }
    EXPECT_TRUE(IsSystemTop(score, 1));
    EXPECT_FALSE(IsSystemTop(score, 2));
    EXPECT_TRUE(IsSystemTop(score, 4));
    EXPECT_TRUE(IsFirstStaveOfSystem(score, 5));
    EXPECT_FALSE(IsFirstStaveOfSystem(score, 6));
}

TEST_F(Groups, EmptyScoreAnswersForStaveOne)
{
    EXPECT_EQ(GetStaveGroup(score, 0), (StaveRange{1, 1}));
    EXPECT_EQ(GetStaveGroup(score, 5), (StaveRange{1, 1}));
}

TEST_F(Groups, BraceAndBarlineGroupsWithinTheSystem)
{
    // One four-stave system braced in pairs; bar lines through 2-4.
    MakeStaves(4);
    Join({1, 2, 3});
    score.Stave(1).brace = 1;
    score.Stave(3).brace = 1;
    score.Stave(2).bthru = 1;
    score.Stave(3).bthru = 1;

    // Stave 2 carries no brace flag, which splits 1-2 from 3-4. The bar-line flags on 2 and 3
    // chain staves 2, 3 and 4.
    EXPECT_EQ(GetBraceGroup(score, 4), (StaveRange{3, 4}));
    EXPECT_EQ(GetBraceGroup2(score, 1), (StaveRange{1, 2}));
    EXPECT_EQ(GetBarlineGroup(score, 3), (StaveRange{2, 4}));

    // The first flag follows bar lines, the second braces; with both false the stave stands alone.
    EXPECT_EQ(GetJoinedStaveRange(score, 4, false, true), (StaveRange{3, 4}));
    EXPECT_EQ(GetJoinedStaveRange(score, 2, false, true), (StaveRange{1, 2}));
    EXPECT_EQ(GetJoinedStaveRange(score, 3, true, false), (StaveRange{2, 4}));
    EXPECT_EQ(GetJoinedStaveRange(score, 1, true, false), (StaveRange{1, 1}));
    EXPECT_EQ(GetJoinedStaveRange(score, 3, false, false), (StaveRange{3, 3}));

    // Stave 3 starts a brace pair although it lies in the middle of the bar-line group 2-4.
    EXPECT_TRUE(IsGroupStart(score, 3, true));
    EXPECT_FALSE(IsGroupStart(score, 4, true));
    EXPECT_TRUE(IsGroupStart(score, 2, false));
    EXPECT_FALSE(IsGroupStart(score, 3, false));
}

TEST_F(Groups, JoinedRangeStopsAtTheSystemEdge)
{
    // The brace flag of stave 2 reaches into the next system; the joined
    // range stays inside stave 3's own system.
    MakeStaves(4);
    Join({1, 3});
    score.Stave(2).brace = 1;
    score.Stave(3).brace = 1;
    EXPECT_EQ(GetBraceGroup(score, 3), (StaveRange{2, 4}));
    EXPECT_EQ(GetJoinedStaveRange(score, 3, false, true), (StaveRange{3, 4}));
}

TEST_F(Groups, PagesAreRunsOfEqualPageNumbers)
{
    // Pages 1, 1, 3, 3, 4: page 2 has no stave of its own.
    MakeStaves(5);
    Pages({1, 1, 3, 3, 4});
    struct Case {
        int page, first, last;
    };
    // For the missing page 2 the first stave is 3 and the last is 2, so last - first + 1 gives 0
    // staves.
    const Case cases[] = {{0, 0, 0}, {1, 1, 2}, {2, 3, 2}, {3, 3, 4}, {4, 5, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(firststaveonpage(score, std::uint16_t(c.page)), c.first) << "page " << c.page;
        EXPECT_EQ(laststaveonpage(score, std::uint16_t(c.page)), c.last) << "page " << c.page;
    }
    EXPECT_EQ(CountStavesOnPage(score, 3), 2);
    EXPECT_TRUE(IsPageTop(score, 1));
    EXPECT_FALSE(IsPageTop(score, 2));
    EXPECT_TRUE(IsPageTop(score, 3));
    EXPECT_TRUE(IsPageBottom(score, 2));
    EXPECT_FALSE(IsPageBottom(score, 3));
    EXPECT_TRUE(IsPageBottom(score, 5));
    EXPECT_TRUE(boxes.messages().empty());
}

TEST_F(Groups, PageBeyondTheLastReportsAProblem)
{
    MakeStaves(2);
    // No stave is on page 2 or later, hence 0 and a message, while the last-stave lookup still
    // answers 2.
    EXPECT_EQ(firststaveonpage(score, 2), 0);
    EXPECT_EQ(boxes.messages(),
              (std::vector<RecordedMessage>{{MessageKind::Plain, ProductName, "Problem with firststaveonpage 2", ""}}));
    EXPECT_EQ(laststaveonpage(score, 2), 2);
}

TEST_F(Groups, PagesBeyond255AreAddressable)
{
    MakeStaves(3);
    // These numbers do not fit in a byte: 300 would wrap to 44.
    Pages({299, 300, 301});
    EXPECT_EQ(firststaveonpage(score, 300), 2);
    EXPECT_EQ(laststaveonpage(score, 300), 2);
    EXPECT_EQ(CountStavesOnPage(score, 301), 1);
}

TEST_F(Groups, OneStaveScoreIsPageOne)
{
    MakeStaves(1);
    // The lookup is not read-only here: it writes page 1 into the stave.
    score.Stave(1).pagen = 0;
    EXPECT_EQ(firststaveonpage(score, 1), 1);
    EXPECT_EQ(Val(score.Stave(1).pagen), 1);
}

