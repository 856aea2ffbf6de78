/*
 * Checks how automatic stem directions are chosen and the chord and beam queries that go with
 * them. Notes are added in index order and linked by beams or ties, then a pass runs over a set of
 * object indexes and the resulting stems are compared. A beam group is decided as a whole, then
 * chords, then single notes, so one note's stem can depend on others at its x or along its beam.
 * In the expected lists 0 is stem up and 1 is stem down. The last test covers the note search
 * across staves and the scale that fits the page width.
 */
#include "model/stem_directions.h"

#include "notes_fixture.h"

#include "model/symbols.h"

#include <string>
#include <vector>

namespace {

class StemDirections : public NotesTest {
protected:
    void SetUp() override
    {
        // The base fixture must be set up first, since the staves are added to the score it
        // prepares.
        NotesTest::SetUp();
        MakeStaves(2);
    }
    // Selects all objects of stave 1. Bit 0 stays clear because indexes start at 1 and 0 stands
    // for no object.
    ByteSet All()
    {
        ByteSet set;
        for (int i = 1; i <= score.Stave(1).nobj; ++i)
            set.set(std::size_t(i));
        return set;
    }
    std::vector<int> Stems()
    {
        std::vector<int> stems;
        for (int i = 1; i <= score.Stave(1).nobj; ++i)
            stems.push_back(N(1, i).s);
        return stems;
    }
    // Beams the notes one to the next.
    void BeamRun(std::vector<int> notes)
    {
        // Writing k + 1 < size keeps an empty list out of the loop; size() - 1 would wrap round to
        // a huge unsigned number.
        for (std::size_t k = 0; k + 1 < notes.size(); ++k)
            Beam(1, notes[k], notes[k + 1]);
    }
};

struct StemNote {
    int x, p, s;
    // The default is a length that can carry a beam; cases with unbeamed notes name a longer one.
    int d = durQuaver;
};

} // namespace

TEST_F(StemDirections, EachPassGivesTheStemsOfItsNotes)
{
    struct Case {
        const char* what;
        std::vector<StemNote> notes;
        std::vector<int> beamed;   // indexes beamed in this order
        std::vector<int> stems;
        int changed;
    };
    // Pitches above the middle line vote for stem down. For 5, 4, -2, 3 that is three to one. On a
    // tie the outer pitches are added: 6 - 3 = 3 gives down and 5 - 6 = -1 gives up. The count
    // covers only stems that really changed, so the chord of two voices, where one is already up,
    // reports 1. A single note on the middle line itself turns down.
    const Case cases[] = {
        {"a beam group where three chords vote down",
         {{10, 5, 0}, {20, 4, 0}, {30, -2, 0}, {40, 3, 0}}, {1, 2, 3, 4}, {1, 1, 1, 1}, 4},
        {"a tied vote takes the sign of the group's outer notes",
         {{10, 6, 0}, {20, 4, 0}, {30, -2, 0}, {40, -3, 0}}, {1, 2, 3, 4}, {1, 1, 1, 1}, 4},
        {"a tied vote below the middle",
         {{10, 5, 1}, {20, 4, 1}, {30, -2, 1}, {40, -6, 1}}, {1, 2, 3, 4}, {0, 0, 0, 0}, 4},
        {"a beam group of mixed stems is left alone",
         {{10, 5, 0}, {20, 4, 1}, {30, 6, 0}}, {1, 2, 3}, {0, 1, 0}, 0},
        {"a chord of two voices takes one stem by its outer notes",
         {{10, 2, 0, durCrotchet}, {10, -4, 1, durCrotchet}}, {}, {0, 0}, 1},
        {"a chord of automatic stems only goes up",
         {{10, 4, 3, durCrotchet}, {10, 6, 3, durCrotchet}}, {}, {0, 0}, 2},
        {"single notes by their side of the middle line",
         {{10, 0, 0, durCrotchet}, {20, -1, 1, durCrotchet}, {30, 3, 3, durMinim}}, {}, {1, 0, 1}, 3},
    };
    for (const Case& c : cases) {
        FreshScore();
        // FreshScore drops the staves made in SetUp, so they have to be made again for each case.
        MakeStaves(2);
        for (const StemNote& n : c.notes)
            AddNote(1, n.x, n.p, n.d, n.s);
        BeamRun(c.beamed);
        EXPECT_EQ(AutoStemDirections(score, 1, All()), c.changed) << c.what;
        EXPECT_EQ(Stems(), c.stems) << c.what;
    }
}

TEST_F(StemDirections, GroupsAcrossStavesAndKeptNotesKeepTheirStems)
{
    const int a = AddNote(1, 10, 5, durQuaver, stemUp);
    const int b = AddNote(1, 20, 5, durQuaver, stemUp);
    const int c = AddNote(1, 30, 5, durQuaver, stemUp);
    BeamRun({a, b, c});
    // c beamed on to the stave below.
    const int below = AddNote(2, 40, 0);
    N(1, c).b_rt = std::uint8_t(below);
    N(1, c).bodn = 1;
    N(2, below).b_lf = std::uint8_t(c);
    N(2, below).b_bup = 1;
    EXPECT_EQ(AutoStemDirections(score, 1, All()), 0);
    EXPECT_EQ(Stems(), (std::vector<int>{0, 0, 0}));

    N(1, c).b_rt = 0;
    N(1, c).bodn = 0;
    ByteSet kept;
    kept.set(std::size_t(b));
    // Keeping b alone protects the whole group, since the notes under one beam must share a
    // direction. Without the kept set all three turn down.
    EXPECT_EQ(AutoStemDirections(score, 1, All(), kept), 0);
    EXPECT_EQ(Stems(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(AutoStemDirections(score, 1, All()), 3);
    EXPECT_EQ(Stems(), (std::vector<int>{1, 1, 1}));
}

TEST_F(StemDirections, BeamWalksEndOnLoops)
{
    // Two notes beamed to each other both ways, and a chain whose first
    // note names the last.
    const int a = AddNote(1, 10, 5), b = AddNote(1, 20, 5), c = AddNote(1, 30, 5);
    Beam(1, a, b);
    Beam(1, b, a);
    ByteSet group;
    // The walk back has no real start here. The check is that it ends with some result other than
    // 0, not which note it picks.
    EXPECT_NE(BeamGroupStart(score.Stave(1), a), 0);
    BeamGroupOf(score.Stave(1), a, group);
    EXPECT_LE(group.count(), 2u);
    AutoStemDirections(score, 1, All());

    FreshScore();
    MakeStaves(1);
    AddNote(1, 10, 5);
    AddNote(1, 20, 5);
    AddNote(1, 30, 5);
    // The indexes a, b and c still fit the new score because its notes are added in the same
    // order, again as 1, 2 and 3.
    Beam(1, a, b);
    Beam(1, b, c);
    Beam(1, c, a);
    EXPECT_NE(BeamGroupStart(score.Stave(1), b), 0);
    BeamGroupOf(score.Stave(1), b, group);
    EXPECT_LE(group.count(), 3u);
    // No result is checked: the test passes if the call returns instead of following the circle
    // for ever.
    AutoStemDirections(score, 1, All());
}

TEST_F(StemDirections, BeamGroupStartWalksBackChordByChord)
{
    // Chords at 10 and 20; the links are held by the second member of the
    // first chord and the first member of the second.
    const int a1 = AddNote(1, 10, 0), a2 = AddNote(1, 10, 4);
    const int b1 = AddNote(1, 20, 2), b2 = AddNote(1, 20, 6);
    (void)a1;
    (void)b2;
    Beam(1, a2, b1);
    bool isStart = false;
    // The member that holds the beam link is returned, not the first note at that x. Having a link
    // back, b1 is no start, while a2 has only a link onward.
    EXPECT_EQ(BeamedChordMemberAt(score.Stave(1), 20, isStart), b1);
    EXPECT_FALSE(isStart);
    EXPECT_EQ(BeamedChordMemberAt(score.Stave(1), 10, isStart), a2);
    EXPECT_TRUE(isStart);
    // A result of 0 means that no beamed chord is there. The flag still reads true, so it says
    // nothing until the result has been tested.
    EXPECT_EQ(BeamedChordMemberAt(score.Stave(1), 99, isStart), 0);
    EXPECT_TRUE(isStart);
    // b2 has no link of its own, so the walk goes through its chord mate b1 to reach a2.
    EXPECT_EQ(BeamGroupStart(score.Stave(1), b2), a2);
    ByteSet group;
    // The group takes in the unlinked members a1 and b2 as well. Pitches 0, 4, 2 and 6 call for
    // stem down.
    EXPECT_EQ(BeamGroupOf(score.Stave(1), b2, group), stemDown);
    EXPECT_EQ(group.count(), 4u);
    // Beamed back from the stave above: no start on this stave.
    N(1, a2).b_bup = 1;
    // -1 tells a group that begins on another stave apart from 0, which means that no beam was
    // found.
    EXPECT_EQ(BeamGroupStart(score.Stave(1), a2), -1);
}

TEST_F(StemDirections, ChordQuestions)
{
    const int low = AddNote(1, 10, -3, durQuaver, stemUp);
    const int high = AddNote(1, 10, 4, durQuaver, stemUp);
    const int rest = AddRest(1, 10);
    // The rest shares the chord's x and gets a pitch above both notes, which shows that rests take
    // part in the range and in the highest and lowest tests.
    N(1, rest).p = 8;
    const int other = AddNote(1, 30, 1);
    int lo = 0, hi = 0;
    EXPECT_EQ(PitchRangeOfSet(score.Stave(1), All(), lo, hi), 4);
    EXPECT_EQ(lo, -3);
    EXPECT_EQ(hi, 8);
    EXPECT_TRUE(IsLowestAtX(score, 1, low));
    EXPECT_FALSE(IsHighestAtX(score, 1, high));   // the rest lies higher
    EXPECT_TRUE(IsHighestAtX(score, 1, rest));
    EXPECT_TRUE(IsLowestAtX(score, 1, other) && IsHighestAtX(score, 1, other));

    EXPECT_EQ(ChordMaxTremolo(score, 1, low), 0);
    N(1, high).btrem = 1;
    N(1, high).tbars = 3;
    EXPECT_EQ(ChordMaxTremolo(score, 1, low), 0);   // no beam link
    // Any beam link on the member with the tremolo bars is enough. The question is asked of low,
    // but the answer comes from high, in the same chord.
    N(1, high).b_lf = std::uint8_t(other);
    EXPECT_EQ(ChordMaxTremolo(score, 1, low), 3);

    EXPECT_EQ(ChordMemberWithFlag(score, 1, low), 0);
    N(1, high).showTail = 1;
    EXPECT_EQ(ChordMemberWithFlag(score, 1, low), high);
}

TEST_F(StemDirections, TiedSingleNotesBendAwayFromTheirStems)
{
    const int a = AddNote(1, 10, 2, durCrotchet, stemUp);
    const int b = AddNote(1, 20, 2, durCrotchet, stemUp);
    const int c = AddNote(1, 30, 2, durCrotchet, stemUp);
    AddNote(1, 30, 5, durCrotchet, stemUp);   // c is not alone
    // Ties b back to a and c back to b. Each t_ov starts on the side that the test expects to be
    // changed for b and kept for c.
    N(1, b).t_lf = std::uint8_t(a);
    N(1, b).t_ov = 0;
    N(1, c).t_lf = std::uint8_t(b);
    N(1, c).t_ov = 1;
    // b turns down and bends over; c's chord keeps its tie side.
    AutoStemDirections(score, 1, All());
    EXPECT_EQ(N(1, b).s, stemDown);
    EXPECT_EQ(N(1, b).t_ov, 1);
    EXPECT_EQ(N(1, c).t_ov, 1);
    N(1, b).s = stemUp;
    // Called directly, the function follows the stem as it now stands: with the stem up again, b's
    // tie goes back under.
    FixTieSides(score.Stave(1));
    EXPECT_EQ(N(1, b).t_ov, 0);
}

TEST_F(StemDirections, NotesInStavesAndTheWidthScale)
{
    EXPECT_TRUE(NoNotesInStaves(score, 1, 2));
    // A multi-bar rest counts as music here although it is a symbol, and so does the ordinary rest
    // added below.
    Append(2, otSymbolRow, 50).sy = SymMultiBarRest;
    EXPECT_FALSE(NoNotesInStaves(score, 1, 2));
    EXPECT_TRUE(NoNotesInStaves(score, 1, 1));
    AddRest(1, 10);
    EXPECT_TRUE(StavesHaveNotes(score, 1, 1));

    score.PageLayout.width = 8.5;
    score.PageLayout.leftMargin = 0.5;
    score.PageLayout.rightMargin = 0.5;
    score.PageLayout.gutter = 0;
    // 7.5 inches are 240 units at 32 a inch: 235 still fits.
    Append(1, otBarline, 235);
    EXPECT_DOUBLE_EQ(FitWidthScale(score), 1.0);
    Append(1, otBarline, 475);
    // The result fits a reserve of five units after the last object: 235 + 5 fills the 240
    // exactly, and 475 + 5 = 480 gives 240 / 480 = 0.5, where 240 / 475 would be about 0.505.
    EXPECT_DOUBLE_EQ(FitWidthScale(score), 0.5);
}
