// How two soundings are compared system by system: the systems left out
// (those whose bars the bar-length check lists) keep their notes and their
// tempo changes out of the comparison, and every other system is held to
// both. How long a system shows its music to be, against how long it plays.
#include "agree/score_outputs.h"

#include "layout/stave_structure.h"
#include "model/edit_transaction.h"
#include "platform/paths.h"
#include "playback/performance_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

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

// A system shows as long as it plays where a stave holds nothing in some
// or all of its bars: an empty stave put into a system holds no notes or
// rests, whatever time signature (none, here) it would time its bars by;
// a bar that holds only a grace note on one stave lasts as long as the
// other staves' music there (the hymn's closing bar, which completes its
// upbeat, three crotchets in 4/4).
TEST(SystemTimes, AStaveThatHoldsNothingShowsWhatTheOthersHold)
{
    struct Case {
        const char* what;
        const char* file;
        std::function<bool(Score&, EditSession&)> edit;
    };
    auto emptyStaveBelow = [](int after) {
        return [after](Score& score, EditSession& session) {
            EditTransaction edit(score, session, UndoScope::None());
            return InsertStavesUnasked(score, session, edit, after, false, false);
        };
    };
    const Case cases[] = {
        {"an empty stave in 2/4", "two_pages.scv", emptyStaveBelow(1)},
        {"an empty stave in 3/4", "newcomer/school_song_endings_over_empty_bars.scv", emptyStaveBelow(1)},
        {"an empty stave in 6/8", "newcomer/piano_waltz_inner_voice_triplet_grace_6_8_change.scv", emptyStaveBelow(1)},
        {"the soprano's last note made a grace note", "newcomer/satb_hymn_first_time_bar.scv",
         [](Score& score, EditSession&) {
             TStave& soprano = score.Stave(5);
             TScoreObject& last = soprano.objects[soprano.nobj - 1];
             if (last.typ != otNote || last.note.d != durMinim)
                 return false;
             last.note.nsize = 5;
             return true;
         }},
        // The piece ends with a bar that holds nothing: it is silent, and
        // the piece ends with its last note.
        {"a bar line put between the last note and the closing bar line", "abc_export/lead_sheet.scv",
         [](Score& score, EditSession&) {
             TStave& last = score.Stave(score.NStaves);
             const TScoreObject closing = last.objects[last.nobj];
             const TScoreObject note = last.objects[last.nobj - 1];
             if (closing.typ != otBarline || note.typ != otNote || closing.x - note.x < 40)
                 return false;
             TScoreObject line = closing;
             line.x = std::int16_t(closing.x - 20);
             line.barline.btyp = blNormal;
             last.objects[last.nobj] = line;
             last.objects[++last.nobj] = closing;
             return true;
         }},
    };
    const fs::path data = fs::path(platform::ResourceFolder()).parent_path() / "tests" / "data";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenScore open(data / c.file);
        ASSERT_TRUE(open.ok());
        ASSERT_TRUE(c.edit(open.score(), open.session()));
        const std::vector<SystemTime> systems =
            SystemTimes(open.score(), open.session(), fs::path(testing::TempDir()) / "systems.mid");
        ASSERT_FALSE(systems.empty());
        for (const SystemTime& system : systems) {
            if (system.reported)
                continue;
            EXPECT_NEAR(system.shown, system.played, 0.01) << "system " << system.system;
        }
    }
}

// A note at the x of a bar line starts where the bar line stands as the
// score plays it: the bar before ends there. Here the note is written
// after the system's last bar line, music the next system's first bar
// takes on.
TEST(Bars, ANoteAtItsClosingBarLineStartsTheNextBar)
{
    const fs::path data = fs::path(platform::ResourceFolder()).parent_path() / "tests" / "data";
    OpenScore open(data / "newcomer/satb_hymn_first_time_bar.scv");
    ASSERT_TRUE(open.ok());
    TStave& soprano = open.score().Stave(1);
    const TScoreObject closing = soprano.objects[soprano.nobj];
    ASSERT_EQ(closing.typ, otBarline);
    TScoreObject note = soprano.objects[soprano.nobj - 1];
    ASSERT_EQ(note.typ, otNote);
    note.x = closing.x;
    soprano.objects[++soprano.nobj] = note;
    const std::vector<Bar> bars = Bars(open.score(), open.session(), fs::path(testing::TempDir()) / "bars.mid");
    ASSERT_FALSE(bars.empty());
    bool closingMet = false;
    for (const Bar& bar : bars) {
        closingMet = closingMet || (bar.stave == 1 && bar.x == closing.x);
        if (bar.reported)
            continue;
        EXPECT_NEAR(bar.shown, bar.played, 0.01) << "the bar closed at x " << bar.x << " of stave " << bar.stave;
    }
    EXPECT_TRUE(closingMet);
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
