// Whole-bar and multi-bar rests become timed rests before a system is timed.

#include "performance_fixture.h"

#include "model/packing.h"
#include "model/recording_boxes.h"
#include "model/symbols.h"
#include "playback/bar_timing.h"
#include "support/midi_notes.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class BarRestsTest : public PerformanceTest {
protected:
    // Three bars of 3/4 on two staves; in the second the top stave holds
    // only a whole-bar rest drawn in the middle of the bar, the other a
    // dotted minim on the bar's first beat.
    void ThreeBars(bool withTimeSig)
    {
        MakeSystems({2});
        for (int s : {1, 2}) {
            if (withTimeSig)
                AddTime(s, 40, 3, 4);
            Run(s, {100, 120, 140});
            Run(s, {320});
        }
        AddBar(1, 200);
        Add(1, {.x = 250, .d = durSemibreve, .rest = true});
        Add(2, {.x = 210, .d = durMinim, .dots = 1});
        AddBar(1, 300);
    }
};

TEST_F(BarRestsTest, AWholeBarRestLastsTheBarFromItsFirstBeat)
{
    ThreeBars(true);
    ASSERT_TRUE(Timing(1, 2));
    // The rest moved to the bar's first note on any stave and lasts 3/4.
    const TPlayXtoTRow& beat = RowAt(210);
    EXPECT_DOUBLE_EQ(beat.time, 3.0);
    EXPECT_DOUBLE_EQ(beat.shortest, 3.0);
    EXPECT_EQ(PlayXtoTRowOf(PlayXtoTMap[1].key - 100 + 250), 0);
    EXPECT_DOUBLE_EQ(RowAt(320).time, 6.0);
}

// In a later system a whole-bar rest lasts its part's bar: the time
// signature of the stave in the same place of the first system when that
// system names none of its staves (here 2/4 above, 3/4 below).
TEST_F(BarRestsTest, AWholeBarRestInALaterSystemLastsItsPartsBar)
{
    MakeSystems({2, 2});
    AddTime(1, 40, 2, 4);
    AddTime(2, 40, 3, 4);
    for (int top : {1, 3}) {
        Run(top, {100, 120});
        AddBar(top, 200);
        Add(top, {.x = 250, .d = durSemibreve, .rest = true});
        AddBar(top, 300);
        Run(top, {320});
        Add(top + 1, {.x = 100, .d = durMinim, .dots = 1});
        Add(top + 1, {.x = 210, .d = durMinim, .dots = 1});
        Run(top + 1, {320});
    }
    ASSERT_TRUE(Timing(3, 4));
    EXPECT_DOUBLE_EQ(RowAt(210).shortest, 2.0);
}

TEST_F(BarRestsTest, WithoutATimeSignatureABarIsFourCrotchetsAndTheBuildWarns)
{
    ThreeBars(false);
    RecordingMessageBoxes boxes;
    PerformanceOptions o = PerformanceOptions::Neatening(1, 2, 0);
    o.quiet = false;
    ASSERT_TRUE(BuildPerformance(score, session, o));
    EXPECT_DOUBLE_EQ(RowAt(320).time, 7.0);
    EXPECT_EQ(boxes.texts(MessageKind::Warning),
              (std::vector<std::string>{"There is no time signature in this piece yet full bar rests have been "
                                        "found.\n\n4/4 assumed for time signature."}));
    boxes.clear();
    ASSERT_TRUE(Timing(1, 2));   // quiet
    EXPECT_TRUE(boxes.messages().empty());
}

TEST_F(BarRestsTest, AMultiBarRestCountsItsBarsUnlessPlayedAsOneBar)
{
    MakeSystems({1});
    AddTime(1, 40, 4, 4);
    Run(1, {100});
    AddBar(1, 200);
    TScoreObject& rest = Append(1, otSymbolRow, 250);
    rest.sy = SymMultiBarRest;
    rest.row.spare = 8;   // the bar count, as read once from its number
    AddBar(1, 300);
    Run(1, {320});

    ASSERT_TRUE(BuildPerformance(score, session, PerformanceOptions::UpbeatTest(1, 1, 0, false)));
    EXPECT_DOUBLE_EQ(RowAt(320).time, 33.0);
    ASSERT_TRUE(BuildPerformance(score, session, PerformanceOptions::Neatening(1, 1, 0)));
    EXPECT_DOUBLE_EQ(RowAt(320).time, 5.0);
}

TEST_F(BarRestsTest, AnEndlessMultiBarRestIsCutRatherThanWrapped)
{
    MakeSystems({1});
    AddTime(1, 40, 4, 4);
    TScoreObject& rest = Append(1, otSymbolRow, 150);
    rest.sy = SymMultiBarRest;
    rest.row.spare = 60000;
    AddBar(1, 300);
    Run(1, {320});
    ASSERT_TRUE(BuildPerformance(score, session, PerformanceOptions::UpbeatTest(1, 1, 0, false)));
    // 255 breves is the longest rest a note value with a ratio can hold.
    EXPECT_DOUBLE_EQ(RowAt(320).time, 255.0 * 8);
}

// Tidy Tools puts the whole-bar rests of staves that are silent at a
// system's start in the middle of the bar, which may lie left of the first
// note of the staves above. The bar starts with that note all the same: the
// rests take its time, and no silent bar is played before it.
TEST_F(BarRestsTest, WholeBarRestsAtASystemsStartBeginWithTheBarsFirstNote)
{
    MakeSystems({4, 4});
    for (int s = 1; s <= 4; ++s) {
        AddTime(s, 40, 4, 4);
        Run(s, {100, 120, 140, 160});
    }
    AddBar(1, 200);
    for (int s = 5; s <= 8; ++s) {
        if (s <= 6)
            Run(s, {125, 145, 165, 185});
        else
            Add(s, {.x = 116, .d = durSemibreve, .rest = true});
        Run(s, {220});
    }
    AddBar(5, 200);
    AddBar(5, 300);

    const std::string file = (std::filesystem::temp_directory_path() / "bar_rests.mid").string();
    ASSERT_TRUE(BuildPerformance(score, session, PerformanceOptions::WholeScore(score, file, false)));
    const MidiNotes played = ReadMidiNotesFile(file);
    ASSERT_EQ(played.error, "");
    std::vector<double> onsets;
    for (const MidiNote& n : played.notes)
        onsets.push_back(n.onset);
    std::vector<double> expected;
    for (double t : {0, 1, 2, 3})
        expected.insert(expected.end(), 4, t);
    for (double t : {4, 5, 6, 7})
        expected.insert(expected.end(), 2, t);
    expected.insert(expected.end(), 4, 8.0);
    EXPECT_EQ(onsets, expected);
}

// A bar of rests alone: the rests start the bar where the leftmost of them
// stands, so a tempo mark standing after them (one copied into a part from
// the stave above, say) changes the tempo at the next bar, as in the score,
// and the bar lasts a bar on every stave.
TEST_F(BarRestsTest, ATempoMarkAfterTheRestsOfASilentBarTakesEffectAtTheNextBar)
{
    struct Case {
        const char* name;
        std::vector<int> rests;   // x of the whole-bar rest of each stave
    };
    const Case cases[] = {
        {"a part of one stave", {190}},
        {"two staves, their rests not one above the other", {195, 190}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        const int staves = int(c.rests.size());
        MakeSystems({staves});
        for (int s = 1; s <= staves; ++s) {
            AddTime(s, 40, 3, 4);
            Run(s, {100, 120, 140});
            Add(s, {.x = c.rests[std::size_t(s - 1)], .d = durSemibreve, .rest = true});
            Run(s, {260, 280, 300});
        }
        AddBar(1, 160);
        TScoreObject& mark = Append(1, otTempo, 205);
        mark.tempo.tdur = durCrotchet;
        mark.tempo.tbpm = 80;
        AddBar(1, 240);
        PackStave(score, session, 1, false);
        ASSERT_TRUE(Timing(1, staves));
        std::vector<double> tempo;
        for (int i = 1; i <= PlayEventCount(); ++i)
            if (PlayEvents[std::size_t(i)].kind == pkTempo)
                tempo.push_back(PlayEvents[std::size_t(i)].startTime);
        EXPECT_EQ(tempo, std::vector<double>{6.0});
        EXPECT_DOUBLE_EQ(RowAt(260).time, 6.0);
    }
}

// A grace note before the first beat sounds, when small notes are played,
// in the time of the note it leads to: the whole-bar rests of the other
// staves start with that note, and no silent bar is played before it.
TEST_F(BarRestsTest, AGraceNoteBeforeTheFirstBeatDoesNotStartTheBar)
{
    for (const bool graceNotes : {false, true}) {
        SCOPED_TRACE(graceNotes ? "small notes played" : "small notes silent");
        FreshScore();
        MakeSystems({2});
        for (int s : {1, 2})
            AddTime(s, 40, 3, 4);
        Add(1, {.x = 108, .d = durQuaver, .nsize = 1});
        Run(1, {121, 165, 228});
        AddBar(1, 264);
        Run(1, {280, 310, 333});
        AddBar(1, 369);
        Add(2, {.x = 183, .d = durSemibreve, .rest = true});
        Add(2, {.x = 300, .d = durMinim, .dots = 1});

        PerformanceOptions o = PerformanceOptions::WholeScore(score, "", false);
        o.timingOnly = true;
        o.graceNotes = graceNotes;
        ASSERT_TRUE(BuildPerformance(score, session, o));
        EXPECT_DOUBLE_EQ(RowAt(121).time, 0.0);
        EXPECT_DOUBLE_EQ(RowAt(280).time, 3.0);
    }
}

// The bar timing engine (the bar-length check's, part extraction's) times
// those rests the same way: the bar starts with its first note, and the
// system lasts as long as its notes say.
TEST_F(BarRestsTest, TheBarTimingEngineStartsWholeBarRestsWithTheBarsFirstNote)
{
    MakeSystems({4});
    for (int s = 1; s <= 4; ++s) {
        if (s <= 2) {
            Add(s, {.x = 99, .d = durSemibreve});
            Run(s, {151, 177, 203, 229});
        } else {
            Add(s, {.x = 96, .d = durSemibreve, .rest = true});
            Add(s, {.x = 196, .d = durSemibreve, .rest = true});
        }
    }
    AddBar(1, 138);
    AddBar(1, 255);
    EXPECT_EQ(BarFirstOnsetX(score, 96, 1, 4), 99);

    BarTimeline timeline;
    CollectStaveRangeTimes(score, session, timeline, 1, 4, AllNoteHeads, false);
    BuildXToTimeMap(timeline, 1, 4);
    double end = 0;
    for (int k = 1; k <= timeline.RecordCount(); ++k)
        if (timeline.records[std::size_t(k)].kind == tkNote)
            end = std::max(end, timeline.records[std::size_t(k)].time + timeline.records[std::size_t(k)].length);
    EXPECT_DOUBLE_EQ(end, 8.0);
}

} // namespace
