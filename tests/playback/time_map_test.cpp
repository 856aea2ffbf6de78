// The x-to-time map of small systems, as page layout reads it after a
// timing-only build.

#include "performance_fixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class TimeMapTest : public PerformanceTest {};

struct MapCase {
    const char* name;
    std::vector<int> system;                     // staves per system
    std::function<void()> build;                 // notes of the staves
    RowList rows;
};

TEST_F(TimeMapTest, SmallSystems)
{
    const std::uint16_t triplet = MakeTupletRatio(3, 2);
    const std::vector<MapCase> cases = {
        {"crotchets", {1}, [this] { Run(1, {100, 120, 140, 160}); }, {{100, 0}, {120, 1}, {140, 2}, {160, 3}}},
        {"dots and rests", {1},
         [this] {
             Add(1, {.x = 100, .d = durMinim, .dots = 1});
             Add(1, {.x = 140, .d = durQuaver, .rest = true});
             Add(1, {.x = 150, .d = durCrotchet, .dots = 2});
             Add(1, {.x = 170});
         },
         {{100, 0}, {140, 3}, {150, 3.5}, {170, 5.25}}},
        {"triplet quavers", {1},
         [triplet, this] {
             for (int x : {100, 110, 120})
                 Add(1, {.x = x, .d = durQuaver, .dm = triplet});
             Add(1, {.x = 130});
         },
         {{100, 0}, {110, 1.0 / 3}, {120, 2.0 / 3}, {130, 1}}},
        {"chord", {1},
         [this] {
             Add(1, {.x = 100, .p = -2});
             Add(1, {.x = 100, .p = 2});
             Add(1, {.x = 120, .p = 0});
         },
         {{100, 0}, {120, 1}}},
        {"quavers against crotchets meet at every shared x", {2},
         [this] {
             Run(1, {100, 110, 120, 130}, durQuaver);
             Run(2, {100, 120});
         },
         {{100, 0}, {110, 0.5}, {120, 1}, {130, 1.5}}},
        // Timed as one voice the dotted minim would hold back the crotchets.
        {"two voices on one stave", {1},
         [this] {
             Run(1, {100, 120, 140, 160});
             Add(1, {.x = 100, .d = durMinim, .p = -4, .s = stemDown, .dots = 1});
             Add(1, {.x = 160, .p = -4, .s = stemDown});
         },
         {{100, 0}, {120, 1}, {140, 2}, {160, 3}}},
        // The upper voice holds while the lower one moves: the lower voice's
        // last crotchet is its own, not a note after the dotted minim.
        {"two voices on one stave, the upper one holding", {1},
         [this] {
             // Heads where their positions put them: the upper one first.
             const auto add = [this](Spec spec) { score.Stave(1).objects[Add(1, spec)].y -= 4 * spec.p; };
             add({.x = 100, .d = durMinim, .dots = 1});
             for (int x : {100, 120, 140})
                 add({.x = x, .p = -4, .s = stemDown});
             add({.x = 160});
         },
         {{100, 0}, {120, 1}, {140, 2}, {160, 3}}},
        {"a slower voice pushes the position and every later one", {2},
         [this] {
             Run(1, {100, 120, 140, 160});
             Add(2, {.x = 100, .d = durMinim, .dots = 1});
             Add(2, {.x = 140});
         },
         {{100, 0}, {120, 1}, {140, 3}, {160, 4}}},
        {"a row no later than the one before starts after its shortest", {2},
         [this] {
             Run(1, {100});
             Add(1, {.x = 140, .d = durMinim});
             Run(1, {180});
             Run(2, {100, 120});
         },
         {{100, 0}, {120, 1}, {140, 2}, {180, 4}}},
        // The columns the other staves time after it keep their time: only
        // the notes that follow the one coming in move with it.
        {"a stave coming in after the others' columns starts where the column before it ends", {2},
         [this] {
             Run(1, {100, 200, 300, 400, 500});
             Run(2, {450, 500});
         },
         {{100, 0}, {200, 1}, {300, 2}, {400, 3}, {450, 4}, {500, 5}}},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeSystems(c.system);
        c.build();
        ASSERT_TRUE(Timing(1, score.NStaves));
        const RowList rows = MapRows();
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r].first, c.rows[r].first) << "row " << r + 1;
            EXPECT_NEAR(rows[r].second, c.rows[r].second, 1e-9) << "row " << r + 1;
        }
    }
}

TEST_F(TimeMapTest, RowsKeepTheLongestAndShortestAndTheDownbeat)
{
    MakeSystems({2});
    AddBar(1, 90);
    Add(1, {.x = 100, .d = durMinim});
    Add(2, {.x = 100, .d = durQuaver});
    Add(2, {.x = 110, .d = durQuaver});
    Add(2, {.x = 120, .d = durCrotchet});
    ASSERT_TRUE(Timing(1, 2));
    const TPlayXtoTRow& first = RowAt(100);
    EXPECT_DOUBLE_EQ(first.longest, 2.0);
    EXPECT_DOUBLE_EQ(first.shortest, 0.5);
    EXPECT_EQ(first.downbeat, 1);
    EXPECT_EQ(RowAt(110).downbeat, 0);
    // Every event at the downbeat's position carries the flag.
    EXPECT_EQ(EventOf(2, 1).downbeat, 1);
}

TEST_F(TimeMapTest, KeysCarryTheSystemNumber)
{
    MakeSystems({1, 2});
    Run(1, {100});
    Run(2, {100, 130});
    Run(3, {100, 130});
    ASSERT_TRUE(Timing(2, 3));
    ASSERT_EQ(PlayXtoTCount(), 2);
    EXPECT_EQ(PlayXtoTMap[1].key, 2 * SystemKeyStep + 100);
    EXPECT_EQ(PlayXtoTRowOf(2 * SystemKeyStep + 130), 2);
    EXPECT_EQ(PlayXtoTRowOf(2 * SystemKeyStep + 131), 0);
}

TEST_F(TimeMapTest, NotesWithinTheProximitySoundTogether)
{
    MakeSystems({2});
    Run(1, {100, 121});
    Run(2, {102, 119});
    ASSERT_TRUE(Timing(1, 2, 3));
    EXPECT_EQ(MapRows(), (RowList{{101, 0}, {120, 1}}));
    ASSERT_TRUE(Timing(1, 2, 0));
    EXPECT_EQ(PlayXtoTCount(), 4);
}

// A rest standing with a note of its voice sounds nothing and takes no
// time of its own: the note's value says where the stave goes on, the rest
// standing a unit left of the note or right of it (the two lined up within
// the proximity).
TEST_F(TimeMapTest, ARestWithANoteTakesNoTimeOfItsOwn)
{
    for (const int restX : {99, 101}) {
        SCOPED_TRACE(restX);
        FreshScore();
        MakeSystems({2});
        // Heads where their positions put them: the note over the rest.
        const auto add = [this](Spec spec) { score.Stave(1).objects[Add(1, spec)].y -= 4 * spec.p; };
        add({.x = 100, .p = 3, .s = stemDown});
        add({.x = restX, .d = durQuaver, .p = 0, .s = stemDown, .rest = true});
        add({.x = 120, .p = 1, .s = stemDown});
        Add(2, {.x = 100, .d = durMinim});
        ASSERT_TRUE(Timing(1, 2, 3));
        EXPECT_EQ(MapRows(), (RowList{{100, 0}, {120, 1}}));
    }
}

TEST_F(TimeMapTest, GraceNotesAreTimedOnlyWhenIncluded)
{
    MakeSystems({1});
    Add(1, {.x = 100});
    Add(1, {.x = 110, .d = durQuaver, .nsize = 1});
    Add(1, {.x = 120, .d = durQuaver, .nsize = 5});   // an acciaccatura lasts a 64th
    Add(1, {.x = 130});
    ASSERT_TRUE(BuildPerformance(score, session, PerformanceOptions::UpbeatTest(1, 1, 0, true)));
    // They sound in the time of the note they ornament, which starts where
    // the note before it ends.
    EXPECT_EQ(MapRows(), (RowList{{100, 0}, {110, 1}, {120, 1}, {130, 1}}));
    ASSERT_TRUE(BuildPerformance(score, session, PerformanceOptions::UpbeatTest(1, 1, 0, false)));
    EXPECT_EQ(MapRows(), (RowList{{100, 0}, {130, 1}}));
}

// A grace note sounds in time the note it ornaments gives up: the bar
// lasts as long as its notes of normal size, and only a small note with no
// note after it in its bar keeps a time of its own: a cue, never heard.
TEST_F(TimeMapTest, GraceNotesSoundInTheTimeOfTheNoteTheyOrnament)
{
    struct Sounding {
        int x;
        double start, length;
        bool operator==(const Sounding&) const = default;
    };
    struct Case {
        const char* name;
        std::vector<Spec> notes;   // of a 2/4 bar from x 100, a bar line at 300, then a crotchet
        std::vector<Sounding> heard;   // the notes, in x order
    };
    const int g = durDemisemiquaver;
    const Case cases[] = {
        {"a grace note before a quaver",
         {{.x = 110, .d = g, .nsize = 1}, {.x = 120, .d = durQuaver}, {.x = 160, .d = durQuaver}, {.x = 200}},
         {{110, 0, 0.125}, {120, 0.125, 0.375}, {160, 0.5, 0.5}, {200, 1, 1}, {320, 2, 1}}},
        {"a doubling squeezed into half of a semiquaver",
         {{.x = 100, .d = durQuaver, .dots = 1}, {.x = 140, .d = g, .nsize = 1}, {.x = 150, .d = g, .nsize = 1},
          {.x = 160, .d = g, .nsize = 1}, {.x = 170, .d = durSemiquaver}, {.x = 200}},
         {{100, 0, 0.75}, {140, 0.75, 0.125 / 3}, {150, 0.75 + 0.125 / 3, 0.125 / 3},
          {160, 0.75 + 0.25 / 3, 0.125 / 3}, {170, 0.875, 0.125}, {200, 1, 1}, {320, 2, 1}}},
        {"an acciaccatura before a crotchet",
         {{.x = 100}, {.x = 190, .d = durQuaver, .nsize = 5}, {.x = 200}},
         {{100, 0, 1}, {190, 1, 0.0625}, {200, 1.0625, 0.9375}, {320, 2, 1}}},
        {"a small note with no note after it in its bar: a cue, silent, its time kept",
         {{.x = 100}, {.x = 200}, {.x = 280, .d = g, .nsize = 1}},
         {{100, 0, 1}, {200, 1, 1}, {320, 2.125, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeSystems({1});
        AddTime(1, 40, 2, 4);
        for (const Spec& spec : c.notes)
            Add(1, spec);
        AddBar(1, 300);
        Add(1, {.x = 320});
        PerformanceOptions o = PerformanceOptions::WholeScore(score, "", false);
        o.graceNotes = true;
        o.timingOnly = true;
        ASSERT_TRUE(BuildPerformance(score, session, o));
        std::vector<Sounding> heard;
        for (int i = 1; i <= PlayEventCount(); ++i) {
            const TPlayEvent& e = PlayEvents[std::size_t(i)];
            if (e.kind == pkNote && !e.continuation)
                heard.push_back({e.positionKey % SystemKeyStep, e.startTime, e.fullLength});
        }
        std::sort(heard.begin(), heard.end(), [](const Sounding& a, const Sounding& b) { return a.x < b.x; });
        ASSERT_EQ(heard.size(), c.heard.size());
        for (std::size_t k = 0; k < heard.size(); ++k) {
            EXPECT_EQ(heard[k].x, c.heard[k].x);
            EXPECT_NEAR(heard[k].start, c.heard[k].start, 1e-9) << "x " << heard[k].x;
            EXPECT_NEAR(heard[k].length, c.heard[k].length, 1e-9) << "x " << heard[k].x;
        }
    }
}

TEST_F(TimeMapTest, AnEmptyBarOfTheSystemLastsABar)
{
    MakeSystems({2});
    AddTime(1, 40, 3, 4);
    Run(1, {100});
    Run(2, {100});
    AddBar(1, 200);
    AddBar(1, 300);   // empty on both staves: one filler of a bar
    Run(1, {310});
    AddBar(1, 400);   // empty on the top stave only: no filler
    Run(2, {410});
    AddBar(1, 500);
    Run(1, {510});
    ASSERT_TRUE(Timing(1, 2));
    int fillers = 0;
    for (int i = 1; i <= PlayEventCount(); ++i)
        fillers += PlayEvents[std::size_t(i)].letter == 'Z' && PlayEvents[std::size_t(i)].continuation;
    EXPECT_EQ(fillers, 1);
    // The filler stands in the middle of its bar and lasts the bar.
    EXPECT_EQ(RowAt(250).time, 1.0);
    EXPECT_EQ(RowAt(250).longest, 3.0);
    EXPECT_EQ(RowAt(310).time, 4.0);
}

// However the bar line that closes it looks, the empty bar lasts a bar:
// the piece's final bar line after it, or a dotted or half bar line.
TEST_F(TimeMapTest, AnEmptyBarLastsABarWhateverBarLineClosesIt)
{
    for (const int type : {int(blNormal), int(blFinal), int(blDotted), int(blDoubleDotted), int(blHalf)}) {
        SCOPED_TRACE(type);
        ResetScore(score);
        MakeSystems({1});
        AddTime(1, 40, 3, 4);
        Run(1, {100});
        AddBar(1, 200);
        AddBar(1, 300, type);
        ASSERT_TRUE(Timing(1, 1));
        EXPECT_EQ(RowAt(250).time, 1.0);
        EXPECT_EQ(RowAt(250).longest, 3.0);
    }
}

} // namespace
