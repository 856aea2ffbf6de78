// How two soundings are compared system by system: the systems left out
// (those whose bars the bar-length check lists) keep their notes and their
// tempo changes out of the comparison, and every other system is held to
// both.
#include "agree/score_outputs.h"

#include "playback/performance_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace score_outputs;

// Two systems of four crotchets, the first starting at `secondStart` - 4
// and the second at `secondStart`, a note on each beat; the tempo opens at
// 120 and changes to `bpm` at `change`.
Sounding TwoSystems(double secondStart, double change, double bpm)
{
    Sounding s;
    s.systemStarts = {{1, secondStart - 4}, {2, secondStart}};
    for (double beat = 0; beat < 4; ++beat) {
        s.midi.notes.push_back({secondStart - 4 + beat, 60, 1, 0});
        s.midi.notes.push_back({secondStart + beat, 62, 1, 0});
    }
    s.tempi = {{0, 120}, {change, bpm}};
    return s;
}

TEST(SoundDifferences, ATempoChangeCountsInTheSystemsCompared)
{
    struct Case {
        const char* what;
        Sounding played;
        std::set<int> leftOut;
        bool differs;
    };
    const Sounding score = TwoSystems(4, 3, 60);
    const Case cases[] = {
        // The part times the first system's staves alone: its mark comes a
        // crotchet earlier, in the system the check leaves out.
        {"the mark a beat earlier in a system left out", TwoSystems(4, 2, 60), {1}, false},
        {"the mark a beat earlier in a system compared", TwoSystems(4, 2, 60), {}, true},
        {"another tempo in a system left out, in force after it", TwoSystems(4, 3, 90), {1}, true},
        {"a mark a system later", TwoSystems(4, 5, 60), {1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Comparison how;
        how.bySystem = true;
        how.leftOut = c.leftOut;
        const std::vector<std::string> lines = SoundDifferences(score, c.played, how);
        EXPECT_EQ(!lines.empty(), c.differs) << testing::PrintToString(lines);
    }
}

// A score whose only note is a grace note has nothing to play while grace
// notes are not played: Save MIDI writes no file of it, and its sound is
// no notes and no error. Played, the grace note sounds.
class ScoreSound : public PerformanceTest {};

TEST_F(ScoreSound, AGraceNoteAloneSoundsOnlyWhenGraceNotesArePlayed)
{
    MakeSystems({1});
    Add(1, {.x = 100, .d = durQuaver, .nsize = AcciaccaturaSize});
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "grace_alone.mid";
    for (const bool played : {false, true}) {
        SCOPED_TRACE(played ? "grace notes played" : "grace notes silent");
        score.ScoreSettings.playgracenotes = played;
        const Sounding sound = Sound(score, session, file);
        EXPECT_EQ(sound.midi.error, "");
        EXPECT_EQ(sound.midi.notes.size(), played ? 1u : 0u);
    }
    std::filesystem::remove(file);
}

} // namespace
