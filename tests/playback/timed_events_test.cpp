// What the emission reads from a stave: sounding lengths, ties, pitches
// under signs and accidentals, tempo marks.

#include "performance_fixture.h"

#include "model/lookups.h"
#include "model/tempo.h"
#include "support/midi_notes.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class TimedEventsTest : public PerformanceTest {
protected:
    static double Pitch(int p, int key = 0, int accidental = 0)
    {
        return NoteMidiPitch(p, ckTreble, key, accidental, 0);
    }
};

TEST_F(TimedEventsTest, SoundingLengths)
{
    struct Case {
        const char* name;
        std::uint8_t stac;
        std::uint8_t emp;
        bool legato;
        double sounding;
    };
    const Case cases[] = {
        {"plain", 0, 0, false, 91.0 / 96},     {"staccato", 1, 0, false, 0.625},
        {"staccatissimo", 2, 0, false, 0.3125}, {"staccato at the tail", 3, 0, false, 0.625},
        {"legato", 1, 0, true, 1.0},            {"tenuto", 1, 1, false, 1.0},
        {"tenuto at the tail", 0, 4, false, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeSystems({1});
        const int i = Add(1, {.x = 100});
        N(1, i).stac = c.stac;
        N(1, i).emp = c.emp;
        N(1, i).legato = c.legato;
        ASSERT_TRUE(Timing(1, 1));
        EXPECT_DOUBLE_EQ(EventOf(1, i).soundingLength, c.sounding);
        EXPECT_DOUBLE_EQ(EventOf(1, i).fullLength, 1.0);
    }
}

TEST_F(TimedEventsTest, ATiedNoteSoundsOnceForTheWholeTieAcrossTheSystemBreak)
{
    MakeSystems({1, 1});
    Name(1, "Oboe");
    Name(2, "Oboe");
    const int a = Add(1, {.x = 100});
    const int b = Add(1, {.x = 200, .d = durMinim});
    N(1, a).t_rt = std::uint8_t(b);
    N(1, b).t_lf = std::uint8_t(a);
    N(1, b).t_rt = CrossSystemTie;
    const int c = Add(2, {.x = 100, .d = durQuaver});
    N(2, c).t_lf = CrossSystemTie;
    Run(2, {120});

    ASSERT_TRUE(Timing(1, 1));
    const TPlayEvent& first = EventOf(1, a);
    EXPECT_DOUBLE_EQ(first.noteLength, 3.5);
    EXPECT_DOUBLE_EQ(first.soundingLength, 3.5);   // tied: no articulation gap
    EXPECT_DOUBLE_EQ(first.writtenLength, 1.0);    // what the map times by
    EXPECT_EQ(first.tiedOn, 1);
    EXPECT_EQ(first.continuation, 0);
    EXPECT_EQ(EventOf(1, b).continuation, 1);
    // The note the tie goes on through holds on for what follows it.
    EXPECT_DOUBLE_EQ(EventOf(1, b).noteLength, 2.5);
    EXPECT_EQ(EventOf(1, b).tiedOn, 1);

    ASSERT_TRUE(Timing(2, 2));
    EXPECT_EQ(EventOf(2, c).continuation, 1);
}

// Across a system break a tie holds the note on when its partner sounds the
// same pitch, whatever stave position the next system's key spells it at: a
// tied E flat goes on as the D sharp of an F sharp major system, but a link
// from E flat to the E natural of a system in C is played as two notes. It
// holds only from the last note of its voice on the stave to the first of the
// voice on the next system's: a note after the tied one, or before its
// partner, is struck between them, and both tied notes are struck too.
TEST_F(TimedEventsTest, ATieAcrossTheBreakMeetsThePartnerThatSoundsItsPitch)
{
    struct Case {
        const char* name;
        int nextKey;
        int nextP;
        bool noteAfter;    // a note after the tied one on the first system
        bool noteBefore;   // a note before its partner on the next system
        bool tied;
    };
    const Case cases[] = {
        {"E flat on as E flat", -6, 3, false, false, true},
        {"E flat on as D sharp", 6, 2, false, false, true},
        {"E flat on to E natural", 0, 3, false, false, false},
        {"a note after the tied one", -6, 3, true, false, false},
        {"a note before its partner", -6, 3, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeSystems({1, 1});
        Name(1, "Oboe");
        Name(2, "Oboe");
        AddKey(1, 30, -2);
        AddKey(2, 30, c.nextKey);
        const int from = Add(1, {.x = 100, .d = durMinim, .p = 3});
        N(1, from).t_rt = CrossSystemTie;
        if (c.noteAfter)
            Add(1, {.x = 200, .d = durMinim, .p = 5});
        if (c.noteBefore)
            Add(2, {.x = 100, .p = 5});
        const int to = Add(2, {.x = 200, .p = c.nextP});
        N(2, to).t_lf = CrossSystemTie;

        ASSERT_TRUE(Timing(1, 1));
        EXPECT_EQ(EventOf(1, from).tiedOn, c.tied ? 1 : 0);
        EXPECT_DOUBLE_EQ(EventOf(1, from).noteLength, c.tied ? 3.0 : 2.0);
        ASSERT_TRUE(Timing(2, 2));
        EXPECT_EQ(EventOf(2, to).continuation, c.tied ? 1 : 0);
    }
}

// A slur and a tie are the same link between two notes; only a link to the
// same pitch with no note of the same voice between them holds the note on.
// A phrase slurred from C over D back to C plays all three notes. The stems
// part two voices only where the stave holds two, from a column where both
// stems meet: elsewhere a note or rest between, whichever way its stem
// points, is of the tied note's voice.
TEST_F(TimedEventsTest, OnlyALinkToTheNextNoteOfTheVoiceHoldsTheNoteOn)
{
    struct Case {
        const char* name;
        int middleP;   // the note at x 200; none when 0
        int middleStem;
        bool middleRest;
        bool twoVoices;   // a note of the middle's stem stands at the first C's x
        bool tied;
    };
    const Case cases[] = {
        {"C tied straight to C", 0, stemDown, false, false, true},
        {"C slurred over D to C", 2, stemDown, false, false, false},
        {"C tied over the upper voice's D", 2, stemUp, false, true, true},
        {"C tied over the upper voice's rest", 2, stemUp, true, true, true},
        {"C linked over a D with its stem up, the stave one voice", 2, stemUp, false, false, false},
        {"C linked over a rest, the stave one voice", 2, stemDown, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeSystems({1});
        const int from = Add(1, {.x = 100, .p = 1, .s = stemDown});
        if (c.twoVoices)
            Add(1, {.x = 100, .p = 4, .s = c.middleStem});
        const int middle = c.middleP ? Add(1, {.x = 200, .p = c.middleP, .s = c.middleStem, .rest = c.middleRest}) : 0;
        const int to = Add(1, {.x = 300, .p = 1, .s = stemDown});
        N(1, from).t_rt = std::uint8_t(to);
        N(1, to).t_lf = std::uint8_t(from);
        ASSERT_TRUE(Timing(1, 1));
        const TPlayEvent& first = EventOf(1, from);
        EXPECT_EQ(first.tiedOn, c.tied ? 1 : 0);
        EXPECT_DOUBLE_EQ(first.noteLength, c.tied ? 2.0 : 1.0);
        EXPECT_EQ(EventOf(1, to).continuation, c.tied ? 1 : 0);
        if (middle) {
            EXPECT_EQ(EventOf(1, middle).continuation, 0);
        }
    }
}

// An octave sign moves the notes under it and under the line that follows
// it, however the line was drawn: level or by hand a little off level, from
// left to right or back; a note beyond the line's end sounds as written.
TEST_F(TimedEventsTest, AnOctaveSignMovesTheNotesUnderItsLine)
{
    struct Case {
        const char* name;
        std::uint8_t sign;
        int lineX, relx, rely;
        int shift;
    };
    const Case cases[] = {
        {"8va, a level line", 146, 110, 100, 0, 12},
        {"8va, a line drawn right to left", 146, 210, -100, 0, 12},
        {"8va, a line drawn by hand, 6 up over 100", 146, 110, 100, -6, 12},
        {"8vb", 165, 110, 100, 2, -12},
        {"15ma", 242, 110, 100, 0, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeSystems({1});
        TScoreObject& sign = Append(1, otSymbolRow, 100);
        sign.sy = c.sign;
        TScoreObject& line = Append(1, otLine, c.lineX);
        line.line.relx = std::int16_t(c.relx);   // the line ends at 210
        line.line.rely = std::int16_t(c.rely);
        Run(1, {120, 200, 250});
        ASSERT_TRUE(Timing(1, 1));
        // The build packs the stave: its notes are found by their x.
        const auto keyAt = [](int x) {
            for (int i = 1; i <= PlayEventCount(); ++i)
                if (PlayEvents[std::size_t(i)].kind == pkNote && PlayEvents[std::size_t(i)].positionKey % SystemKeyStep == x)
                    return int(PlayEvents[std::size_t(i)].midiKey);
            return -1;
        };
        EXPECT_EQ(keyAt(120), Pitch(-2) + c.shift);
        EXPECT_EQ(keyAt(200), Pitch(-2) + c.shift);
        EXPECT_EQ(keyAt(250), Pitch(-2));
    }
}

// A clef's 8 sounds: the tenor's treble clef with an 8 below plays its
// third-space C as middle C, whatever stave or template it stands on, and
// a later clef without the mark plays as written again.
TEST_F(TimedEventsTest, AClefsOctaveMarkMovesTheSound)
{
    struct Case {
        const char* name;
        int clef;
        bool below, above;
        int xpose;
        int key;   // of the note one step above the middle line
    };
    const Case cases[] = {
        {"treble", ckTreble, false, false, 0, 72},
        {"treble with 8 below", ckTreble, true, false, 0, 60},
        {"treble with 8 above", ckTreble, false, true, 0, 84},
        {"bass with 8 below", ckBass, true, false, 0, 40},
        {"treble with 8 below on a stave a tone up", ckTreble, true, false, 2, 62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeSystems({1});
        score.Stave(1).xpose = std::int8_t(c.xpose);
        TScoreObject& clef = score.Stave(1).objects[std::size_t(AddClef(1, 20, c.clef))];
        clef.clef.oct8dn = c.below;
        clef.clef.oct8up = c.above;
        const int marked = Add(1, {.x = 100, .p = 1});
        AddClef(1, 150, c.clef);
        const int plain = Add(1, {.x = 200, .p = 1});
        ASSERT_TRUE(Timing(1, 1));
        EXPECT_EQ(EventOf(1, marked).midiKey, c.key);
        EXPECT_EQ(EventOf(1, plain).midiKey, NoteMidiPitch(1, c.clef, 0, 0, c.xpose));
    }
}

// A note written beyond MIDI's keys 0..127 sounds as many octaves nearer
// as bring it within them, its pitch class kept (a run climbing past the
// top goes on climbing an octave down instead of sticking on one key), as
// Play and Save Midi both take their keys from here.
TEST_F(TimedEventsTest, NotesBeyondMidisKeysSoundOctavesNearer)
{
    struct Case {
        const char* name;
        int p;
        int xpose;
        int key;
    };
    const Case cases[] = {
        {"G9, the top key", 33, 0, 127},
        {"A9, one step above it", 34, 0, 117},
        {"C10", 36, 0, 120},
        {"F11, more than an octave above", 46, 0, 125},
        {"G9 a tone up", 33, 2, 117},
        {"C-1, the lowest key", -41, 0, 0},
        {"B-2, below it", -42, 0, 11},
        {"C-1 a tone down", -41, -2, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeSystems({1});
        score.Stave(1).xpose = std::int8_t(c.xpose);
        const int i = Add(1, {.x = 100, .p = c.p});
        ASSERT_TRUE(Timing(1, 1));
        EXPECT_EQ(EventOf(1, i).midiKey, c.key);
    }
}

TEST_F(TimedEventsTest, AccidentalsLastToTheBarLineOnEveryStave)
{
    MakeSystems({2});
    for (int s : {1, 2}) {
        AddKey(s, 30, -1);   // B flat
        TScoreObject& sharp = Append(s, otAccidental, 95);
        sharp.accidental.ap = 1;   // C
        sharp.accidental.atyp = 1;
        Add(s, {.x = 100, .p = 1});
        Add(s, {.x = 120, .p = 1});
        Add(s, {.x = 220, .p = 1});
        Add(s, {.x = 240, .p = 0});
    }
    AddBar(1, 200);
    ASSERT_TRUE(Timing(1, 2));
    // The bar lines were copied into stave 2 and dropped again before it
    // was read: the bar position of the top stave ends its accidentals.
    for (int s : {1, 2}) {
        SCOPED_TRACE(s);
        std::vector<int> keys;
        for (int i = 1; i <= PlayEventCount(); ++i)
            if (PlayEvents[std::size_t(i)].stave == s && PlayEvents[std::size_t(i)].kind == pkNote)
                keys.push_back(PlayEvents[std::size_t(i)].midiKey);
        const int c = int(Pitch(1));
        EXPECT_EQ(keys, (std::vector<int>{c + 1, c + 1, c, int(Pitch(0, -1))}));
    }
}

TEST_F(TimedEventsTest, TempoMarksOfTheTopStave)
{
    MakeSystems({2});
    TScoreObject& absolute = Append(1, otTempo, 90);
    absolute.tempo.tdur = durCrotchet;
    absolute.tempo.tbpm = 80;
    Run(1, {100, 120});
    TScoreObject& relative = Append(1, otTempo, 125);
    relative.tempo.trel = 1;
    relative.tempo.tdur = durCrotchet;
    relative.tempo.tdur2 = durCrotchet;
    relative.tempo.tdots2 = 1;   // crotchet = dotted crotchet
    Run(1, {140});
    Run(2, {100, 120, 140});
    TScoreObject& lower = Append(2, otTempo, 125);
    lower.tempo.tdur = durCrotchet;
    lower.tempo.tbpm = 200;
    ASSERT_TRUE(Timing(1, 2));
    std::vector<std::pair<int, double>> tempi;   // tempo, start time
    for (int i = 1; i <= PlayEventCount(); ++i)
        if (PlayEvents[std::size_t(i)].kind == pkTempo)
            tempi.emplace_back(PlayEvents[std::size_t(i)].tempo, PlayEvents[std::size_t(i)].startTime);
    EXPECT_EQ(tempi, (std::vector<std::pair<int, double>>{{80, 0.0}, {120, 2.0}}));
}

// A tempo mark sounds with the column of the score it stands over, not at
// the next note of its own stave: the top stave may hold a note there while
// a stave below moves on. A part holds only its own staves, so its copy of
// a mark standing inside one of its notes carries how long after the
// part's last column before it the mark sounds.
TEST_F(TimedEventsTest, ATempoMarkSoundsWithTheColumnItStandsOver)
{
    struct Case {
        const char* name;
        bool staveBelow;   // crotchets at 100, 120, 140 and 160 on stave 2
        int markX;
        double delay;      // carried by the mark, in crotchets
        double time;
    };
    const Case cases[] = {
        {"over a crotchet of the stave below while the top holds a minim", true, 120, 0, 1.0},
        {"just left of that column", true, 117, 0, 1.0},
        {"at the top stave's own next note", true, 140, 0, 2.0},
        {"a part's copy inside its minim", false, 120, 1.0, 1.0},
        {"a part's copy inside its minim, half a beat in", false, 110, 0.5, 0.5},
        {"a mark with nothing carried at the part's next note", false, 120, 0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeSystems({c.staveBelow ? 2 : 1});
        Add(1, {.x = 100, .d = durMinim});
        Add(1, {.x = 140, .d = durMinim});
        TScoreObject& mark = Append(1, otTempo, c.markX);
        mark.tempo.tdur = durCrotchet;
        mark.tempo.tbpm = 50;
        ASSERT_TRUE(SetTempoMarkDelay(mark.tempo, c.delay));
        if (c.staveBelow)
            Run(2, {100, 120, 140, 160});
        ASSERT_TRUE(Timing(1, c.staveBelow ? 2 : 1));
        std::vector<double> times;
        for (int i = 1; i <= PlayEventCount(); ++i)
            if (PlayEvents[std::size_t(i)].kind == pkTempo)
                times.push_back(PlayEvents[std::size_t(i)].startTime);
        EXPECT_EQ(times, std::vector<double>{c.time});
    }
}

// A lower stave played alone sounds the tempo changes of its system, whose
// marks stand over the top stave.
TEST_F(TimedEventsTest, ALowerStavePlayedAloneSoundsItsSystemsTempoMarks)
{
    MakeSystems({2});
    Add(1, {.x = 100, .d = durMinim});
    Add(1, {.x = 140, .d = durMinim});
    TScoreObject& mark = Append(1, otTempo, 140);
    mark.tempo.tdur = durCrotchet;
    mark.tempo.tbpm = 50;
    Run(2, {100, 120, 140, 160});
    PerformanceOptions alone = PerformanceOptions::Neatening(2, 2, 0);
    alone.extent = 0;
    ASSERT_TRUE(BuildPerformance(score, session, alone));
    std::vector<std::pair<int, double>> tempi;
    for (int i = 1; i <= PlayEventCount(); ++i)
        if (const TPlayEvent& e = PlayEvents[std::size_t(i)]; e.kind == pkTempo)
            tempi.emplace_back(e.tempo, e.startTime);
    EXPECT_EQ(tempi, (std::vector<std::pair<int, double>>{{50, 2.0}}));
}

// A note that is not heard (a cross head, which the playback rules leave
// silent) still takes its written time: the next system starts after it.
// In a drum part whose hi-hat closes every system, the tambourine below
// stays on the beat from system to system.
TEST_F(TimedEventsTest, ASilentNoteAtASystemsEndKeepsItsTime)
{
    struct Case {
        const char* name;
        int staves;   // a system of the silent stave, and a tambourine below it on 2
        int duration;
        std::vector<int> xs;   // notes of each system's top stave; the last has a cross head
    };
    const Case cases[] = {
        {"crotchets C D E and a silent F", 1, durCrotchet, {100, 200, 300, 400}},
        {"a hi-hat on every last quaver over a tambourine", 2, durQuaver,
         {100, 150, 200, 250, 300, 350, 400, 450}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        constexpr int systems = 3;
        MakeSystems(std::vector<int>(systems, c.staves));
        for (int sys = 0; sys < systems; ++sys) {
            const int top = 1 + sys * c.staves;
            Name(top, "Drums");
            AddTime(top, 40, 4, 4);
            int last = 0;
            for (std::size_t k = 0; k < c.xs.size(); ++k)
                last = Add(top, {.x = c.xs[k], .d = c.duration, .p = int(k % 4)});
            N(top, last).head = nhCross;
            AddBar(top, 500);
            if (c.staves == 2) {
                Name(top + 1, "Tambourine");
                Run(top + 1, {100, 200, 300, 400});
            }
        }
        const std::string file = (std::filesystem::temp_directory_path() / "silent_note.mid").string();
        ASSERT_TRUE(BuildPerformance(score, session, PerformanceOptions::WholeScore(score, file, false)));
        const MidiNotes played = ReadMidiNotesFile(file);
        ASSERT_EQ(played.error, "");
        // Every system starts a whole bar after the one before; the silent
        // notes alone are missing.
        const double step = c.duration == durQuaver ? 0.5 : 1.0;
        std::vector<double> expected;
        for (int sys = 0; sys < systems; ++sys) {
            for (std::size_t k = 0; k + 1 < c.xs.size(); ++k)
                expected.push_back(4.0 * sys + step * double(k));
            for (int beat = 0; c.staves == 2 && beat < 4; ++beat)
                expected.push_back(4.0 * sys + beat);
        }
        std::sort(expected.begin(), expected.end());
        std::vector<double> onsets;
        for (const MidiNote& n : played.notes)
            onsets.push_back(n.onset);
        EXPECT_EQ(onsets, expected);
    }
}

} // namespace
