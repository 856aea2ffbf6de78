// A system whose lower stave was typed off the columns of the stave above:
// where every stave of a bar adds up, each sounds by its own values; where
// one does not, the notes are timed by where they stand, as always.

#include "performance_fixture.h"

#include "playback/bar_check.h"
#include "playback/value_timing.h"
#include "support/field_value.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

class ValueTimingTest : public PerformanceTest {
protected:
    // Two staves in 3/4, the top one with two bars of crotchets (an
    // ornament before the second beat where asked): bar lines at 160, 240.
    void TwoBarsOfCrotchets(bool graceNote = false)
    {
        MakeSystems({2});
        AddTime(1, 60, 3, 4);
        AddTime(2, 60, 3, 4);
        Run(1, {100});
        if (graceNote)
            Add(1, {.x = 125, .d = durSemiquaver, .nsize = 1});
        Run(1, {130, 145});
        AddBar(1, 160);
        Run(1, {180, 200, 220});
        AddBar(1, 240);
    }

    // The start times of the notes and rests of the stave, as played.
    static std::vector<double> Starts(int stave)
    {
        std::vector<double> starts;
        for (int i = 1; i <= PlayEventCount(); ++i) {
            const TPlayEvent& e = PlayEvents[std::size_t(i)];
            if (e.kind == pkNote && e.stave == stave && !e.repeatMarker && e.writtenLength > 0)
                starts.push_back(e.startTime);
        }
        std::sort(starts.begin(), starts.end());
        return starts;
    }
};

TEST_F(ValueTimingTest, EachStaveSoundsByItsValuesWhereEveryStaveOfTheBarAddsUp)
{
    struct Case {
        const char* name;
        bool graceNote;
        std::function<void()> lower;   // the notes of stave 2
        std::vector<double> top, bottom;
        bool listed;   // the bar check lists a bar
    };
    const std::vector<double> crotchets = {0, 1, 2, 3, 4, 5};
    const auto quavers = [this](std::initializer_list<int> xs) { Run(2, xs, durQuaver); };
    const Case cases[] = {
        {"typed after a click right of each bar line", false,
         [this] {
             Add(2, {.x = 110, .d = durMinim, .dots = 1});
             Add(2, {.x = 190, .d = durMinim, .dots = 1});
         },
         crotchets, {0, 3}, false},
        {"quavers between the crotchets above", false,
         [&] {
             quavers({95, 108, 117, 128, 133, 150});
             Add(2, {.x = 185, .d = durMinim, .dots = 1});
         },
         crotchets, {0, 0.5, 1, 1.5, 2, 2.5, 3}, false},
        {"two voices of the lower stave off the columns", false,
         [this] {
             Add(2, {.x = 112, .d = durMinim, .p = 2, .dots = 1});
             for (int x : {112, 125, 150})
                 Add(2, {.x = x, .p = -4, .s = stemDown});
             Add(2, {.x = 190, .d = durMinim, .dots = 1});
         },
         crotchets, {0, 0, 1, 2, 3}, false},
        // The quaver on the half beat stands right of the ornament of the
        // crotchet on the second beat above.
        {"a quaver standing after an ornament of a later beat", true,
         [&] {
             quavers({100, 127, 135, 143, 150, 155});
             Add(2, {.x = 190, .d = durMinim, .dots = 1});
         },
         {0, 1, 1.25, 2, 3, 4, 5}, {0, 0.5, 1, 1.5, 2, 2.5, 3}, false},
        // Four beats in a bar of three: the notes of both staves are timed
        // by where they stand, each after the one before it on any stave.
        {"a bar that does not add up", false, [this] { Run(2, {100, 120, 140, 150}); }, {0, 2, 4, 6, 7, 8},
         {0, 1, 3, 5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        TwoBarsOfCrotchets(c.graceNote);
        c.lower();
        EXPECT_EQ(CheckPages(score, session, 1, 2, false, false, AllNoteHeads, false).count > 0, c.listed);
        const auto before = ScoreBytes();
        ASSERT_TRUE(Timing(1, 2));
        EXPECT_EQ(Starts(1), c.top);
        EXPECT_EQ(Starts(2), c.bottom);
        EXPECT_EQ(ScoreBytes(), before) << "the user's staves are left as they were";
    }
}

// The column of a note in hand is found on a copy of its stave, packed with
// the note among its objects: the note it moves along, beamed to the stave
// below, renumbers its partner there on a copy too, and the user's staves
// are left as they were.
TEST_F(ValueTimingTest, FindingTheColumnOfANoteLeavesTheBeamsAcrossStavesAsTheyWere)
{
    TwoBarsOfCrotchets();
    const int above = Add(1, {.x = 150, .d = durQuaver});
    const int below = Add(2, {.x = 170, .d = durQuaver});
    N(1, above).b_rt = std::uint8_t(below);
    N(1, above).bodn = 1;
    N(2, below).b_lf = std::uint8_t(above);
    N(2, below).b_bup = 1;
    Add(2, {.x = 200, .d = durMinim});
    // The note in hand, in the slot after the stave's objects.
    Add(1, {.x = 70});
    const auto before = ScoreBytes();
    ColumnOfTime(score, session, 1, 70);
    EXPECT_EQ(Val(N(2, below).b_lf), above) << "the note below is still beamed back to the note above";
    EXPECT_TRUE(ScoreBytes() == before) << "the user's staves are left as they were";
}

} // namespace
