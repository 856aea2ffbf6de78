// The builder's driver: the score is the same before and after every build,
// nothing to play, the upbeat offset, and the repeat structure.

#include "performance_fixture.h"

#include "model/program_settings.h"
#include "model/recording_boxes.h"
#include "model/symbols.h"
#include "playback/repeats.h"
#include "model/undo_ring.h"
#include "support/midi_notes.h"

#include <cstring>
#include <filesystem>

namespace {

class PerformanceDriverTest : public PerformanceTest {
protected:
    // The score saved as a MIDI file: the onset of its first note, in
    // quarter notes from the start of the file (-1 when none was saved).
    double FirstSavedOnset()
    {
        const std::string file = (std::filesystem::temp_directory_path() / "performance.mid").string();
        if (!BuildPerformance(score, session, PerformanceOptions::WholeScore(score, file, false)))
            return -1;
        const MidiNotes played = ReadMidiNotesFile(file);
        return played.notes.empty() ? -1 : played.notes.front().onset;
    }

    // A score of three systems whose middle one gives the builder work on
    // every stave: a whole-bar rest, a multi-bar rest with its number, notes
    // a few units apart, stemless and automatic stems, a rest in a chord,
    // dynamics, bar lines only on the top stave.
    void BusyScore()
    {
        MakeSystems({2, 3, 2});
        for (int s = 1; s <= score.NStaves; ++s) {
            Name(s, s % 2 ? "Flute" : "Cello");
            AddClef(s, 20, ckTreble);
            AddTime(s, 40, 3, 4);
            Run(s, {100, 120, 140});
        }
        AddBar(1, 200);
        AddBar(3, 200);
        AddBar(3, 300);
        Add(3, {.x = 250, .d = durSemibreve, .rest = true});
        Add(4, {.x = 210, .d = durMinim, .s = stemNone});
        Add(4, {.x = 212, .p = 3, .s = stemAuto});
        Add(4, {.x = 212, .p = 0, .rest = true});
        Add(5, {.x = 211, .d = durMinim, .s = stemDown, .dots = 1});
        TScoreObject& rest = Append(5, otSymbolRow, 330);
        rest.sy = SymMultiBarRest;
        TScoreObject& digit = Append(5, otSymbolRow, 330);
        digit.sy = 16;   // the figure 8 over the rest, read and cleared on the copy
        digit.y = score.Stave(5).sy - 30;
        TScoreObject& forte = Append(4, otSymbolRow, 205);
        forte.sy = 142;
        forte.set(oaGlobal);   // copied to the whole system for the velocities
        AddBar(3, 400);
        Run(3, {420});
    }

    void ExpectScoreUnchanged(const std::vector<std::vector<unsigned char>>& before)
    {
        ASSERT_EQ(before.size(), std::size_t(score.NStaves) + 1);
        for (int n = 0; n <= score.NStaves; ++n) {
            std::vector<unsigned char> now(sizeof(TStave), 0);
            if (score.Staves[n])
                std::memcpy(now.data(), score.Staves[n].get(), sizeof(TStave));
            EXPECT_EQ(std::memcmp(now.data(), before[std::size_t(n)].data(), sizeof(TStave)), 0)
                << "stave " << n << " changed";
        }
    }
};

TEST_F(PerformanceDriverTest, TheScoreIsTheSameByteForByteAfterABuild)
{
    BusyScore();
    const TStave* const records[] = {score.Staves[3].get(), score.Staves[4].get(), score.Staves[5].get()};
    const auto before = ScoreBytes();
    for (int depth : {0, 2}) {
        SCOPED_TRACE(depth);
        UndoDepth = depth;
        UndoOpen();
        ASSERT_TRUE(Timing(3, 5, 3));
        EXPECT_GT(PlayXtoTCount(), 3);
        ExpectScoreUnchanged(before);
        EXPECT_EQ(UndoCount, 0);   // nothing went into the user's undo ring
        UndoClose();
    }
    // The user's own records are back in their slots.
    EXPECT_EQ(score.Staves[3].get(), records[0]);
    EXPECT_EQ(score.Staves[4].get(), records[1]);
    EXPECT_EQ(score.Staves[5].get(), records[2]);
}

TEST_F(PerformanceDriverTest, DebugOptionFourKeepsTheWorkingChanges)
{
    BusyScore();
    const auto before = ScoreBytes();
    session.Window().ownOptions.DebugOptions.set('4');
    ASSERT_TRUE(Timing(3, 5, 3));
    session.Window().ownOptions.DebugOptions.reset('4');
    // The lower staves now hold the aligned notes; the bar lines were
    // dropped from them again.
    EXPECT_NE(std::memcmp(score.Staves[4].get(), before[4].data(), sizeof(TStave)), 0);
    EXPECT_EQ(std::memcmp(score.Staves[1].get(), before[1].data(), sizeof(TStave)), 0);
}

// A stemless note (a semibreve written without a stem, as the import and
// older files leave it) takes a voice in whichever system it stands: the
// whole score saved sounds it for its value, in the first system and after.
TEST_F(PerformanceDriverTest, AStemlessNoteSoundsInEverySystemOfTheWholeScore)
{
    MakeSystems({1, 1});
    for (int s = 1; s <= 2; ++s) {
        AddClef(s, 20, ckTreble);
        AddTime(s, 40, 4, 4);
        Add(s, {.x = 100, .d = durSemibreve, .p = 0, .s = stemNone});
        AddBar(s, 200);
    }
    Run(2, {220});
    const std::string file = (std::filesystem::temp_directory_path() / "stemless.mid").string();
    ASSERT_TRUE(BuildPerformance(score, session, PerformanceOptions::WholeScore(score, file, false)));
    const MidiNotes played = ReadMidiNotesFile(file);
    ASSERT_EQ(played.notes.size(), 3u);
    for (int system : {0, 1}) {
        SCOPED_TRACE(system + 1);
        EXPECT_DOUBLE_EQ(played.notes[std::size_t(system)].onset, 4.0 * system);
        EXPECT_GT(played.notes[std::size_t(system)].length, 3.5);
    }
    EXPECT_DOUBLE_EQ(played.notes[2].onset, 8.0);
}

TEST_F(PerformanceDriverTest, NothingToPlay)
{
    MakeSystems({1});
    Add(1, {.x = 100, .rest = true});
    RecordingMessageBoxes boxes;
    PerformanceOptions o = PerformanceOptions::UpbeatTest(1, 1, 0, false);
    o.quiet = false;
    EXPECT_FALSE(BuildPerformance(score, session, o));
    EXPECT_EQ(boxes.texts(MessageKind::Warning), (std::vector<std::string>{"No notes to play in these staves!"}));

    // Counting rests the build runs, but a rest alone makes no sound.
    boxes.clear();
    o.countRests = true;
    EXPECT_FALSE(BuildPerformance(score, session, o));
    EXPECT_EQ(PlayXtoTCount(), 1);
    EXPECT_TRUE(boxes.messages().empty());

    // A grace note alone while grace notes are not played sounds nothing:
    // Save MIDI says so, where it used to write no file without a word.
    boxes.clear();
    FreshScore();
    MakeSystems({1});
    Add(1, {.x = 100, .d = durQuaver, .nsize = AcciaccaturaSize});
    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "grace_alone.mid";
    PerformanceOptions save = PerformanceOptions::WholeScore(score, file.string(), false);
    save.quiet = false;
    save.graceNotes = false;
    EXPECT_FALSE(BuildPerformance(score, session, save));
    EXPECT_EQ(boxes.texts(MessageKind::Warning), (std::vector<std::string>{"No notes to play in these staves!"}));
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PerformanceDriverTest, ARefusedBuildLeavesNoMapBehind)
{
    MakeSystems({1, 1});
    Run(1, {100, 120});
    Add(2, {.x = 100, .rest = true});
    ASSERT_TRUE(Timing(1, 1));
    ASSERT_EQ(PlayXtoTCount(), 2);
    EXPECT_FALSE(Timing(2, 2));   // nothing to play
    EXPECT_EQ(PlayXtoTCount(), 0);
    EXPECT_EQ(PlayEventCount(), 0);
}

TEST_F(PerformanceDriverTest, SavingShiftsAnUpbeatToAFullBar)
{
    MakeSystems({1});
    AddTime(1, 40, 3, 4);
    Run(1, {100});
    AddBar(1, 150);
    Run(1, {200, 220, 240});
    EXPECT_DOUBLE_EQ(FirstSavedOnset(), 2.0);
}

// The upbeat of the piece is that of its music, wherever that opens: past
// a title system without notes, and measured from the first note that
// sounds after the bar line (a grace note left out of the performance
// says nothing).
TEST_F(PerformanceDriverTest, SavingFindsTheUpbeatWhereTheMusicOpens)
{
    struct Case {
        const char* name;
        bool titleSystem;
        bool graceAfterTheBar;
    };
    for (const Case& c : {Case{"a title system above", true, false}, Case{"a grace note not played", false, true},
                          Case{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeSystems(c.titleSystem ? std::vector<int>{1, 1} : std::vector<int>{1});
        const int s = c.titleSystem ? 2 : 1;
        AddTime(s, 40, 3, 4);
        Run(s, {100});
        AddBar(s, 150);
        if (c.graceAfterTheBar)
            Add(s, {.x = 180, .d = durDemisemiquaver, .nsize = 1});
        Run(s, {200, 220, 240});
        EXPECT_DOUBLE_EQ(FirstSavedOnset(), 2.0);
    }
}

// A whole-bar rest starts its bar with the bar's first beat: the first
// note that takes time, not a grace note before it, which sounds in that
// note's time (played or not). The music is not held back by the rest.
TEST_F(PerformanceDriverTest, AWholeBarRestStartsItsBarWithTheNoteAfterAGraceNote)
{
    for (const bool graceNotes : {false, true}) {
        SCOPED_TRACE(graceNotes ? "grace notes played" : "grace notes not played");
        FreshScore();
        MakeSystems({2});
        score.ScoreSettings.playgracenotes = graceNotes;
        AddTime(1, 40, 4, 4);
        AddTime(2, 40, 4, 4);
        Add(1, {.x = 100, .nsize = 1});
        Run(1, {120, 140, 160, 180});
        AddBar(1, 200);
        Add(2, {.x = 150, .d = durSemibreve, .rest = true});
        Run(1, {220, 240, 260, 280});
        Run(2, {220, 240, 260, 280});
        PerformanceOptions o = PerformanceOptions::Neatening(1, 2, 0);
        o.graceNotes = graceNotes;
        ASSERT_TRUE(BuildPerformance(score, session, o));
        EXPECT_DOUBLE_EQ(RowAt(120).time, 0.0);
        EXPECT_DOUBLE_EQ(RowAt(220).time, 4.0);
    }
}

class RepeatsTest : public PerformanceTest {
protected:
    // A first-time bracket as the bracket tool draws it.
    void AddBracket(int stave, int x)
    {
        TScoreObject& line = Append(stave, otLine, x);
        line.line.relx = 60;
        line.line.legdir = 1;
        line.line.wend = 2;
    }
};

TEST_F(RepeatsTest, MarkersLeaveTheTimingAlone)
{
    MakeSystems({2});
    for (int s : {1, 2})
        Run(s, {100, 120, 220, 240, 320});
    AddBar(1, 200, blRepeatStart);
    AddBar(1, 300, blRepeatBoth);
    AddBar(1, 400, blRepeatEnd);
    ASSERT_TRUE(Timing(1, 2));
    const RowList plain = MapRows();

    PerformanceOptions o = PerformanceOptions::Neatening(1, 2, 0);
    o.repeats = true;
    ASSERT_TRUE(BuildPerformance(score, session, o));
    std::vector<std::pair<int, int>> markers;   // x, repeat end
    for (int i = 1; i <= PlayEventCount(); ++i) {
        const TPlayEvent& e = PlayEvents[std::size_t(i)];
        if (e.repeatMarker)
            markers.emplace_back(e.positionKey % SystemKeyStep, e.repeatEnd);
    }
    // In position order, the end of a double repeat before its start.
    EXPECT_EQ(markers, (std::vector<std::pair<int, int>>{{200, 0}, {300, 1}, {300, 0}, {400, 1}}));
    for (const MapRow& row : plain)
        EXPECT_DOUBLE_EQ(RowAt(row.first).time, row.second);
}

struct BadRepeat {
    const char* name;
    std::function<void()> build;   // on a second system of staves 3..4
    const char* message;
};

TEST_F(RepeatsTest, ABadStructureStopsTheBuildAndLeavesTheScore)
{
    const std::vector<BadRepeat> cases = {
        {"two first-time brackets", [this] { AddBracket(3, 100); AddBracket(3, 200); },
         "First/second time bars are not separated by a repeat end sign in stave 3."},
        {"two repeat starts", [this] { AddBar(3, 100, blRepeatStart); AddBar(3, 200, blRepeatStart); },
         "Consecutive repeat start bars found in stave 3."},
        {"a bracket, then a repeat start", [this] { AddBracket(3, 100); AddBar(3, 200, blRepeatStart); },
         "First time bar followed by repeat start in stave 3."},
        {"a second repeat end without its start", [this] { AddBar(3, 200, blRepeatEnd); },
         "Repeat end found without a repeat start in stave 3."},
    };
    for (const BadRepeat& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeSystems({2, 2});
        for (int s = 1; s <= 4; ++s)
            Run(s, {100, 150, 250});
        AddBar(1, 120, blRepeatEnd);   // one end may go back to the start
        c.build();
        const auto before = ScoreBytes();
        RecordingMessageBoxes boxes;
        PerformanceOptions o = PerformanceOptions::Neatening(1, 2, 0);
        o.repeats = true;
        EXPECT_FALSE(BuildPerformance(score, session, o));
        EXPECT_EQ(boxes.texts(MessageKind::Error), (std::vector<std::string>{std::string(c.message)
                                                                              + "\n\nPlayback aborted."}));
        EXPECT_EQ(ScoreBytes(), before);
        EXPECT_THROW(CheckRepeatStructure(score), Ebadrepeats);
    }
}

TEST_F(RepeatsTest, TheErrorCarriesItsMessage)
{
    RecordingMessageBoxes boxes;
    try {
        RepeatStructureError(2, 7);
        FAIL();
    } catch (const Ebadrepeats& e) {
        EXPECT_STREQ(e.what(), "Incorrect repeat structure");
    }
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Consecutive repeat start bars found in stave 7.\n\n"
                                                        "Playback aborted."}));
}

TEST_F(RepeatsTest, AFirstAndSecondTimeBarPassTheCheck)
{
    MakeSystems({1});
    Run(1, {100, 250, 350});
    AddBar(1, 50, blRepeatStart);
    AddBracket(1, 210);
    AddBar(1, 300, blRepeatEnd);
    AddBracket(1, 310);
    EXPECT_TRUE(CheckRepeatStructure(score));
}

} // namespace
