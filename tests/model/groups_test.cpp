#include "model/groups.h"
#include "model/recording_boxes.h"

#include "score_fixture.h"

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
    const Case cases[] = {
        {0, {1, 3}}, {1, {1, 3}}, {2, {1, 3}}, {3, {1, 3}},
        {4, {4, 4}}, {5, {5, 6}}, {6, {5, 6}}, {99, {5, 6}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetStaveGroup(TheScore, c.stave), c.system) << "stave " << c.stave;
        EXPECT_EQ(SystemTopOf(TheScore, c.stave), c.system.first);
        EXPECT_EQ(SystemBottomOf(TheScore, c.stave), c.system.last);
        EXPECT_EQ(StavesInSystem(TheScore, c.stave), c.system.last - c.system.first + 1);
    }
    EXPECT_TRUE(IsSystemTop(TheScore, 1));
    EXPECT_FALSE(IsSystemTop(TheScore, 2));
    EXPECT_TRUE(IsSystemTop(TheScore, 4));
    EXPECT_TRUE(IsFirstStaveOfSystem(TheScore, 5));
    EXPECT_FALSE(IsFirstStaveOfSystem(TheScore, 6));
}

TEST_F(Groups, EmptyScoreAnswersForStaveOne)
{
    EXPECT_EQ(GetStaveGroup(TheScore, 0), (StaveRange{1, 1}));
    EXPECT_EQ(GetStaveGroup(TheScore, 5), (StaveRange{1, 1}));
}

TEST_F(Groups, BraceAndBarlineGroupsWithinTheSystem)
{
    // One four-stave system braced in pairs; bar lines through 2-4.
    MakeStaves(4);
    Join({1, 2, 3});
    TheScore.Stave(1).brace = 1;
    TheScore.Stave(3).brace = 1;
    TheScore.Stave(2).bthru = 1;
    TheScore.Stave(3).bthru = 1;

    EXPECT_EQ(GetBraceGroup(TheScore, 4), (StaveRange{3, 4}));
    EXPECT_EQ(GetBraceGroup2(TheScore, 1), (StaveRange{1, 2}));
    EXPECT_EQ(GetBarlineGroup(TheScore, 3), (StaveRange{2, 4}));

    EXPECT_EQ(GetJoinedStaveRange(TheScore, 4, false, true), (StaveRange{3, 4}));
    EXPECT_EQ(GetJoinedStaveRange(TheScore, 2, false, true), (StaveRange{1, 2}));
    EXPECT_EQ(GetJoinedStaveRange(TheScore, 3, true, false), (StaveRange{2, 4}));
    EXPECT_EQ(GetJoinedStaveRange(TheScore, 1, true, false), (StaveRange{1, 1}));
    EXPECT_EQ(GetJoinedStaveRange(TheScore, 3, false, false), (StaveRange{3, 3}));

    EXPECT_TRUE(IsGroupStart(TheScore, 3, true));
    EXPECT_FALSE(IsGroupStart(TheScore, 4, true));
    EXPECT_TRUE(IsGroupStart(TheScore, 2, false));
    EXPECT_FALSE(IsGroupStart(TheScore, 3, false));
}

TEST_F(Groups, JoinedRangeStopsAtTheSystemEdge)
{
    // The brace flag of stave 2 reaches into the next system; the joined
    // range stays inside stave 3's own system.
    MakeStaves(4);
    Join({1, 3});
    TheScore.Stave(2).brace = 1;
    TheScore.Stave(3).brace = 1;
    EXPECT_EQ(GetBraceGroup(TheScore, 3), (StaveRange{2, 4}));
    EXPECT_EQ(GetJoinedStaveRange(TheScore, 3, false, true), (StaveRange{3, 4}));
}

TEST_F(Groups, PagesAreRunsOfEqualPageNumbers)
{
    // Pages 1, 1, 3, 3, 4: page 2 has no stave of its own.
    MakeStaves(5);
    Pages({1, 1, 3, 3, 4});
    struct Case {
        int page, first, last;
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 2}, {2, 3, 2}, {3, 3, 4}, {4, 5, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(firststaveonpage(TheScore, std::uint16_t(c.page)), c.first) << "page " << c.page;
        EXPECT_EQ(laststaveonpage(TheScore, std::uint16_t(c.page)), c.last) << "page " << c.page;
    }
    EXPECT_EQ(CountStavesOnPage(TheScore, 3), 2);
    EXPECT_TRUE(IsPageTop(TheScore, 1));
    EXPECT_FALSE(IsPageTop(TheScore, 2));
    EXPECT_TRUE(IsPageTop(TheScore, 3));
    EXPECT_TRUE(IsPageBottom(TheScore, 2));
    EXPECT_FALSE(IsPageBottom(TheScore, 3));
    EXPECT_TRUE(IsPageBottom(TheScore, 5));
    EXPECT_TRUE(boxes.messages().empty());
}

TEST_F(Groups, PageBeyondTheLastReportsAProblem)
{
    MakeStaves(2);
    EXPECT_EQ(firststaveonpage(TheScore, 2), 0);
    EXPECT_EQ(boxes.messages(),
              (std::vector<RecordedMessage>{{MessageKind::Plain, ProductName, "Problem with firststaveonpage 2", ""}}));
    EXPECT_EQ(laststaveonpage(TheScore, 2), 2);
}

TEST_F(Groups, PagesBeyond255AreAddressable)
{
    MakeStaves(3);
    Pages({299, 300, 301});
    EXPECT_EQ(firststaveonpage(TheScore, 300), 2);
    EXPECT_EQ(laststaveonpage(TheScore, 300), 2);
    EXPECT_EQ(CountStavesOnPage(TheScore, 301), 1);
}

TEST_F(Groups, OneStaveScoreIsPageOne)
{
    MakeStaves(1);
    TheScore.Stave(1).pagen = 0;
    EXPECT_EQ(firststaveonpage(TheScore, 1), 1);
    EXPECT_EQ(TheScore.Stave(1).pagen, 1);
}

namespace {

class OrientationPrinter : public PrinterDriver {
public:
    bool Read(bool, PrinterPageMeasures&) override { return true; }
    void SetOrientation(bool value) override { landscape = value; }
    bool landscape = false;
};

} // namespace

TEST(PageOrientation, MarginsTurnWithThePageAndTwoSwapsGiveItBack)
{
    TPageRecord portrait{8.5, 11.0, 1.0, 2.0, 3.0, 4.0, 0.5, 0.25, 0.75, 1, 0};
    TPageRecord page = portrait;
    SwapPageOrientation(page, false);
    // Going to landscape: top := left, left := bottom, bottom := right,
    // right := top.
    const TPageRecord landscape{11.0, 8.5, 4.0, 3.0, 1.0, 2.0, 0.5, 0.25, 0.75, 1, 1};
    EXPECT_EQ(page, landscape);
    SwapPageOrientation(page, false);
    EXPECT_EQ(page, portrait);
}

TEST(PageOrientation, ThePrinterFollowsOnlyWhenAsked)
{
    OrientationPrinter printer;
    Tpagedata metrics(printer);
    Tpagedata* saved = PrinterMetrics;
    PrinterMetrics = &metrics;
    TPageRecord page{8.5, 11.0, 1, 1, 1, 1, 0, 0, 0, 0, 0};
    SwapPageOrientation(page, false);
    EXPECT_FALSE(metrics.IsLandscape());
    SwapPageOrientation(page, true);   // back to portrait
    EXPECT_FALSE(metrics.IsLandscape());
    SwapPageOrientation(page, true);
    EXPECT_TRUE(metrics.IsLandscape());
    EXPECT_TRUE(printer.landscape);
    PrinterMetrics = saved;
}
