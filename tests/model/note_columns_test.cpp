/*
 * Checks how notes of neighbouring staves are pulled onto a shared x and how notes get their bar
 * numbers. The tests place notes with the fixture's builders, run a model function on them and
 * read back the stored x or bar together with the returned number. For alignment that number
 * matches the notes whose x changed; for bar numbering it is the last bar reached. Staves 1 and 2
 * form one system and stave 3 another, which shows where a call has to stop.
 */
#include "notes_fixture.h"

#include "model/note_columns.h"
#include "support/field_value.h"

#include <vector>

namespace {

class NoteColumnsTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        MakeStaves(3);
        Join({1});   // staves 1 and 2 form a system; 3 is the next one
        for (int s = 1; s <= 3; ++s) {
            score.Stave(s).minx = 10;
            score.Stave(s).maxx = 1000;
        }
        // A rest of this duration counts as a whole-bar rest; the semibreve rest further down
        // relies on it.
        score.ScoreSettings.fullbarrest = durSemibreve;
    }
    std::vector<int> Xs(int stave)
    {
        std::vector<int> xs;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            xs.push_back(score.Stave(stave).objects[i].x);
        return xs;
    }
};

TEST_F(NoteColumnsTest, NotesCloseTogetherShareTheMeanOrTheSmallestX)
{
    for (bool mean : {true, false}) {
        SCOPED_TRACE(mean);
        FreshScore();
        SetUp();
        AddNote(1, 100, 0);
        AddNote(1, 120, 0);
        AddNote(2, 102, 2);
        AddNote(2, 104, 4);   // a chain: each within 3 of the one before
        // The chain 100, 102, 104 has mean 102 and smallest 100. Either way two of its three notes
        // move, and 120 is too far off to join.
        EXPECT_EQ(AlignNoteColumns(score, session, 1, 2, 3, mean, false, false), 2);
        const int x = mean ? 102 : 100;
        EXPECT_EQ(Xs(1), (std::vector<int>{x, 120}));
        EXPECT_EQ(Xs(2), (std::vector<int>{x, x}));
    }
}

// Two notes of one stave further apart than the proximity follow each other:
// a note of another stave between them, within the proximity of both, joins
// the first and never makes the two one chord.
TEST_F(NoteColumnsTest, NotesOfOneStaveFurtherApartThanTheProximityStayApart)
{
    struct Case {
        const char* name;
        std::vector<int> upper, lower;
        int proximity;
        std::vector<int> upperAfter, lowerAfter;
    };
    // With proximity 15, 100 and 112 meet at 106, while 124 is 24 from 100 and stays out although
    // 112 is near it. In the second case 100 and 107 give 103.5, stored as 104.
    const Case cases[] = {
        {"a lower note between two upper ones", {100, 124}, {112}, 15, {106, 124}, {106}},
        {"a run of upper notes over lower ones", {100, 114, 128}, {107, 121}, 12, {104, 118, 128}, {104, 118}},
        {"upper notes within the proximity of each other", {100, 110}, {105}, 15, {105, 105}, {105}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        SetUp();
        int p = 0;
        for (int x : c.upper)
            AddNote(1, x, p += 2);
        for (int x : c.lower)
            AddNote(2, x, p += 2);
        AlignNoteColumns(score, session, 1, 2, c.proximity, true, false, false);
        EXPECT_EQ(Xs(1), c.upperAfter);
        EXPECT_EQ(Xs(2), c.lowerAfter);
    }
}

TEST_F(NoteColumnsTest, HalvesOfTheMeanGoToTheEvenNeighbour)
{
    AddNote(1, 101, 0);
    AddNote(2, 102, 0);
    AlignNoteColumns(score, session, 1, 2, 3, true, false, false);
    EXPECT_EQ(Xs(1), (std::vector<int>{102}));   // 101.5
}

TEST_F(NoteColumnsTest, SmallNotesAndWholeBarRestsStayUnlessAsked)
{
    AddNote(1, 100, 0);
    const int small = AddNote(2, 102, 0);
    N(2, small).nsize = 1;
    AddNote(1, NoteSpec{200, 0, durSemibreve, stemUp, true});   // a whole-bar rest
    AddNote(2, 202, 0);
    // The small note and the rest stay out, which leaves 100 and 202 without a partner. Once both
    // kinds are let in, the pairs meet at 101 and 201 and all four notes move.
    EXPECT_EQ(AlignNoteColumns(score, session, 1, 2, 3, true, false, false), 0);
    EXPECT_EQ(Xs(2), (std::vector<int>{102, 202}));
    EXPECT_EQ(AlignNoteColumns(score, session, 1, 2, 3, true, true, true), 4);
    EXPECT_EQ(Xs(1), (std::vector<int>{101, 201}));
}

TEST_F(NoteColumnsTest, TheSystemFormOnlyRunsFromTheSystemsFirstStave)
{
    AddNote(1, 100, 0);
    AddNote(2, 104, 0);
    AddNote(3, 102, 0);
    EXPECT_EQ(AlignNoteColumnsInSystem(score, session, 2, 5, false, false, false), 0);
    EXPECT_EQ(Xs(2), (std::vector<int>{104}));
    EXPECT_EQ(AlignNoteColumnsInSystem(score, session, 1, 5, false, false, false), 1);
    EXPECT_EQ(Xs(2), (std::vector<int>{100}));
    EXPECT_EQ(Xs(3), (std::vector<int>{102}));   // the next system is left alone
}

TEST_F(NoteColumnsTest, NotesTakeTheNumberOfTheFirstStavesBarThatHoldsThem)
{
    const int before = AddNote(1, 100, 0);
    AddBar(1, 150);
    const int middle = AddNote(1, 200, 0);
    AddBar(1, 250);
    const int after = AddNote(1, 300, 0);
    struct Lower {
        int x;
        int bar;   // with bar offset 8
    };
    // A note at the x of a bar line belongs to the bar after it: 150 already counts as bar 10,
    // while 249 is still before the line at 250.
    const Lower lower[] = {{100, 9}, {150, 10}, {249, 10}, {260, 11}};
    std::vector<int> lowerIndex;
    for (const Lower& l : lower)
        lowerIndex.push_back(AddNote(2, l.x, 0));
    const int nextSystem = AddNote(3, 100, 0);

    // The refused call hands its offset back unchanged. It has to run before the accepted one,
    // since it is judged by a bar number still at 0.
    EXPECT_EQ(NumberNoteBars(score, 2, 8), 8) << "not the first stave of its system";
    EXPECT_EQ(N(2, lowerIndex[0]).bar, 0);

    EXPECT_EQ(NumberNoteBars(score, 1, 8), 11);
    EXPECT_EQ(N(1, before).bar, 9);
    EXPECT_EQ(N(1, middle).bar, 10);
    EXPECT_EQ(N(1, after).bar, 11);
    for (std::size_t k = 0; k < std::size(lower); ++k)
        EXPECT_EQ(Val(N(2, lowerIndex[k]).bar), Val(lower[k].bar)) << "x " << lower[k].x;
    EXPECT_EQ(N(3, nextSystem).bar, 0) << "the next system is left alone";

    // The 11 returned for the first system is the offset for the next, whose single bar becomes
    // 12.
    EXPECT_EQ(NumberNoteBars(score, 3, 11), 12) << "a system without bar lines is one bar";
    EXPECT_EQ(N(3, nextSystem).bar, 12);
}

} // namespace
