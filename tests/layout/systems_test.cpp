/*
 * Checks how joined staves are listed as systems, how a stave is found by name, and how bar lines
 * are copied, merged and deleted. The tests build staves in the fixture's score, run the calls and
 * compare counts, positions or whole lists of records. Staves, their objects and the system
 * records are numbered from 1, so loops run up to and including the count. The system list is read
 * only after BuildSystemList or PaginateActive has filled it.
 */
#include "model/systems.h"

#include "layout/pagination.h"
#include "model/recording_boxes.h"
#include "model/score_fixture.h"
#include "model/score_window.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

class Systems : public ScoreTest {
protected:
    TScoreObject& Barline(int stave, int x)
    {
        TScoreObject& o = Append(stave, otBarline, x);
        o.y = score.Stave(stave).sy;
        return o;
    }

    // Gives the x values in object order, unsorted, so a comparison also checks the order in which
    // bar lines stand on the stave.
    std::vector<int> Barlines(int stave)
    {
        std::vector<int> xs;
        const TStave& s = score.Stave(stave);
        for (int i = 1; i <= s.nobj; ++i)
            if (s.objects[i].typ == otBarline)
                xs.push_back(s.objects[i].x);
        return xs;
    }
};

using Record = std::tuple<int, int, int, int, int>;   // first, last, page, flags, bar lines

// Tuples compare with ==, so a whole list can be checked against a literal. The five fields are
// all ints: swapping two here would still compile.
std::vector<Record> Records(const Score& score)
{
    std::vector<Record> records;
    for (int k = 1; k <= SystemCount(score); ++k) {
        const TSystemRecord& r = score.SystemList[std::size_t(k)];
        records.emplace_back(r.firstStave, r.lastStave, r.page, r.flags, r.barlineCount);
    }
    return records;
}

TEST_F(Systems, ListAfterPaginationHoldsEverySystemWithItsPage)
{
    RecordingMessageBoxes boxes;
    ScoreWindow window(session);
    window.SetPageImageSize(800, 1000);

    // Three systems of 2, 1 and 2 staves; the third cannot share page 1.
    MakeStaves(5);
    const int ys[] = {100, 200, 450, 900, 990};
    for (int n = 1; n <= 5; ++n)
        score.Stave(n).sy = ys[n - 1];
    // A joined stave belongs with the one after it: 1 and 4 give the systems 1-2, 3 and 4-5.
    Join({1, 4});
    Barline(1, 200);
    Barline(1, 200);   // a second bar line at the same x counts once
    Barline(1, 400);
    Barline(4, 300);
    Barline(2, 500);   // bar lines below a system's first stave are not counted
    Barline(5, 250);
    Barline(5, 350);
    session.CurStave = 1;

    EXPECT_EQ(PaginateActive(score, session), 2);

    EXPECT_EQ(SystemCount(score), 3);
    EXPECT_EQ(Records(score), (std::vector<Record>{{1, 2, 1, 1, 2}, {3, 3, 1, 1, 0}, {4, 5, 2, 1, 1}}));
    std::vector<int> systemNumbers;
    for (int n = 1; n <= score.NStaves; ++n)
        systemNumbers.push_back(score.Stave(n).systemNo);
    EXPECT_EQ(systemNumbers, (std::vector<int>{1, 1, 2, 3, 3}));
}

TEST_F(Systems, ListFollowsTheJoinFlagsAlone)
{
    MakeStaves(4);
    Pages({1, 1, 2, 3});
    Join({2, 3});
    BuildSystemList(score);
    // Staves 2 to 4 make one system although their pages are 1, 2 and 3; the record takes the page
    // of its first stave.
    EXPECT_EQ(Records(score), (std::vector<Record>{{1, 1, 1, 1, 0}, {2, 4, 1, 1, 0}}));

    FreshScore();
    BuildSystemList(score);
    // The two records built before must not linger once the score has no staves.
    EXPECT_EQ(SystemCount(score), 0);
}

TEST_F(Systems, BarlineCountSkipsOnlyRepeatsOfTheXBeforeIt)
{
    MakeStaves(1);
    // In object order: 100, 100, 150, 100 -> the last one differs from 150.
    for (int x : {100, 100, 150, 100})
        Barline(1, x);
    Append(1, otNote, 120);
    BuildSystemList(score);
    // Counted are the first 100, the 150 and the last 100; counting distinct values would give 2.
    EXPECT_EQ(score.SystemList[1].barlineCount, 3);
}

TEST_F(Systems, FindStaveNamedTrimsAndIgnoresCase)
{
    MakeStaves(4);
    score.Stave(1).sname = "Flute";
    score.Stave(2).sname = "  Violin ";
    score.Stave(3).sname = "Cello";
    score.Stave(4).sname = "violin";
    Join({1, 2});

    // Staves 2 and 4 both match, ignoring case and outer spaces; the first one in the inclusive
    // range wins, and 0 means no match.
    EXPECT_EQ(FindStaveNamed(score, "violin", 1, 4), 2);
    EXPECT_EQ(FindStaveNamed(score, " VIOLIN", 3, 4), 4);
    EXPECT_EQ(FindStaveNamed(score, "Oboe", 1, 4), 0);
    EXPECT_EQ(FindStaveNamed(score, "Cello", 1, 2), 0);
    EXPECT_EQ(FindStaveInFirstSystem(score, "cello"), 3);
    EXPECT_EQ(FindStaveInFirstSystem(score, "violin"), 2);
}

TEST_F(Systems, BarlinesAreCopiedOnlyWhereNoneIsNear)
{
    struct Case {
        int existing;
        int copied;
        bool expectCopy;
    };
    for (const Case& c : {Case{97, 100, false}, Case{95, 100, true}, Case{104, 100, false}, Case{105, 100, true}}) {
        SCOPED_TRACE(testing::Message() << c.existing << " vs " << c.copied);
        FreshScore();
        MakeStaves(2);
        score.Stave(2).sy = 180;
        Barline(1, c.copied);
        Barline(2, c.existing);
        CopyBarlinesBetween(score, 1, 2, false);
        EXPECT_EQ(score.Stave(2).nobj, c.expectCopy ? 2 : 1);
    }
}

TEST_F(Systems, CopiedBarlineTakesTheTargetYAndTheTemporaryMark)
{
    MakeStaves(2);
    score.Stave(1).sy = 60;
    score.Stave(2).sy = 180;
    TScoreObject& bar = Barline(1, 300);
    bar.barline.btyp = blRepeatEnd;

    CopyBarlinesBetween(score, 1, 2, true);
    CopyBarlinesBetween(score, 1, 1, true);   // onto itself: nothing

    ASSERT_EQ(score.Stave(2).nobj, 1);
    const TScoreObject& copy = score.Stave(2).objects[1];
    EXPECT_EQ(Val(copy.x), 300);
    EXPECT_EQ(Val(copy.y), 180);
    EXPECT_EQ(copy.barline.btyp, blRepeatEnd);
    EXPECT_TRUE(copy.has(oaTemporary));
    EXPECT_EQ(score.Stave(1).nobj, 1);
}

TEST_F(Systems, CopyStopsAtTheObjectLimit)
{
    MakeStaves(2);
    for (int k = 0; k < 3; ++k)
        Barline(1, 100 + 20 * k);
    // Leaves room for one object, so of the bar lines at 100, 120 and 140 only the first is
    // copied.
    for (int k = 0; k < AddLimit - 1; ++k)
        Append(2, otSymbol, 500);
    CopyBarlinesBetween(score, 1, 2, false);
    EXPECT_EQ(score.Stave(2).nobj, AddLimit);
    EXPECT_EQ(Barlines(2), (std::vector<int>{100}));
}

TEST_F(Systems, MergeMovesLowerBarlinesIntoTheFirstStave)
{
    MakeStaves(3);
    Join({1, 2});
    score.Stave(2).sy = 150;
    score.Stave(3).sy = 250;
    for (int n = 1; n <= 3; ++n) {
        score.Stave(n).minx = 0;
        score.Stave(n).maxx = 700;
    }
    Barline(1, 100);
    Barline(2, 102);   // near 100: dropped
    Barline(2, 300);
    Barline(3, 500);
    Append(3, otNote, 400);

    MergeBarlinesIntoStave(score, session, 2, 2);   // b = a: nothing
    EXPECT_EQ(Barlines(2), (std::vector<int>{102, 300}));

    MergeBarlinesIntoStave(score, session, 1, 3);
    EXPECT_EQ(Barlines(1), (std::vector<int>{100, 300, 500}));
    // The bar line at 102 goes too, though the first stave did not take it over.
    EXPECT_TRUE(Barlines(2).empty());
    EXPECT_TRUE(Barlines(3).empty());
    EXPECT_EQ(score.Stave(3).nobj, 1);   // the note stays
}

TEST_F(Systems, DeleteBarlinesKeepsTheOtherObjects)
{
    MakeStaves(1);
    score.Stave(1).maxx = 700;
    Barline(1, 100);
    Append(1, otNote, 150);
    Barline(1, 200);
    DeleteBarlines(score, session, 1);
    ASSERT_EQ(score.Stave(1).nobj, 1);
    // The gap is closed: the note was object 2 and is now object 1.
    EXPECT_EQ(score.Stave(1).objects[1].typ, otNote);
}

} // namespace
