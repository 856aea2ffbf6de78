/*
 * Checks how staves get default names, how the clef at a stave's start is recognised and how the
 * list of distinct stave names is built. Each test fills the fixture's score by hand, runs one
 * function on it and compares the result with the score or list. Staves are numbered from 1, and
 * the tests that loop over cases reset what the previous case left behind.
 */
#include "model/score_fixture.h"

#include "model/stave_names.h"

namespace {

class StaveNames : public ScoreTest {};

TEST_F(StaveNames, UnnamedStavesAreNumberedWithinTheirSystem)
{
    MakeStaves(5);
    // A listed number joins that stave to the next one; 3 is missing, so stave 4 opens the second
    // system and its numbering restarts at 1.
    Join({1, 2, 4});   // systems 1-3 and 4-5
    score.Stave(2).sname = "Viola";
    score.Stave(3).sname = "  \t ";   // only blanks counts as empty

    for (const int terminology : {0, 1}) {
        SCOPED_TRACE(terminology);
        // The first pass leaves real names behind, which the second would skip, so they are
        // emptied again. Stave 2 keeps its name throughout.
        for (int s = 1; s <= 5; ++s)
            if (s != 2)
                score.Stave(s).sname = "";
        const std::string word = terminology == 0 ? "Stave" : "Staff";
        // Five staves less the named one gives 4. Viola still uses up number 2, so stave 3 becomes
        // number 3.
        EXPECT_EQ(NameUnnamedStaves(score, 1, 5, std::uint8_t(terminology)), 4);
        EXPECT_EQ(score.Stave(1).sname.str(), word + " 1");
        EXPECT_EQ(score.Stave(2).sname.str(), "Viola");
        EXPECT_EQ(score.Stave(3).sname.str(), word + " 3");
        EXPECT_EQ(score.Stave(4).sname.str(), word + " 1");
        EXPECT_EQ(score.Stave(5).sname.str(), word + " 2");
        // Named staves are left alone; the range is kept to the score.
        EXPECT_EQ(NameUnnamedStaves(score, 0, 99, std::uint8_t(terminology)), 0);
    }
}

TEST_F(StaveNames, AClefCountsOnlyBeforeTheFirstObjectPastTheMargin)
{
    MakeStaves(1);
    // The limit is minx plus the margin passed below, 25 + 75 = 100: a clef at 100 counts and one
    // at 101 does not.
    score.Stave(1).minx = 25;
    struct Case {
        const char* name;
        int clefX;
        int clefKind;
        int noteX;   // 0: no note
        // A bit mask in which bit k asks for clef kind k.
        std::uint8_t kinds;
        bool found;
    };
    const Case cases[] = {
        {"treble at the start", 45, ckTreble, 0, 1u << ckTreble, true},
        {"bass is not asked for", 45, ckBass, 0, 1u << ckTreble, false},
        {"either clef", 45, ckBass, 0, (1u << ckTreble) | (1u << ckBass), true},
        {"clef past the margin", 101, ckTreble, 0, 1u << ckTreble, false},
        {"clef at the margin", 100, ckTreble, 0, 1u << ckTreble, true},
        {"an object past the margin ends the scan", 45, ckTreble, 120, 1u << ckTreble, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        score.Stave(1).nobj = 0;
        if (c.noteX) {
            // Index order decides: the note comes first.
            Append(1, otNote, c.noteX);
        }
        Append(1, otClef, c.clefX).clef.clef = std::uint8_t(c.clefKind);
        EXPECT_EQ(StaveHasClefOfKinds(c.kinds, score.Stave(1), 75), c.found);
    }
}

} // namespace

namespace {

TEST_F(StaveNames, TheNameListHoldsEachNameOnceInStaveOrder)
{
    struct Case {
        const char* name;
        std::vector<std::string> staves;
        std::vector<std::string> list;
    };
    const std::vector<Case> cases = {
        {"one of each spelling", {"Violin", "violin", ""}, {"Violin", "(Unnamed)"}},
        {"blanks around a name", {"Flute", " FLUTE ", "Oboe", "  "}, {"Flute", "Oboe", "(Unnamed)"}},
        {"unnamed staves are one entry", {"", "Cello", ""}, {"(Unnamed)", "Cello"}},
        {"no staves", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from an empty score, so no stave of the previous case adds a name.
        FreshScore();
        MakeStaves(int(c.staves.size()));
        for (std::size_t k = 0; k < c.staves.size(); ++k)
            score.Stave(int(k) + 1).sname = c.staves[k];
        // Whatever the list held is replaced.
        std::vector<std::string> list = {"stale"};
        // Names are compared without case or outer blanks and the first spelling is kept: "Flute"
        // and " FLUTE " leave only "Flute".
        EXPECT_EQ(FillStaveNameList(score, list), int(c.list.size()));
        EXPECT_EQ(list, c.list);
    }
}

} // namespace
