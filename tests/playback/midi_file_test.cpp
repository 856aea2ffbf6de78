// MIDI files: the writer's bytes, tracks and temperaments, and whole
// performances written to a file and read back event by event.

#include "performance_fixture.h"

#include "layout/system_tidy.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/tempo.h"
#include "model/undo_ring.h"
#include "playback/midi_stream.h"
#include "playback/repeats.h"
#include "playback/synth.h"
#include "playback/tracks.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<int>;

// Goes through unsigned char so that a byte of 0x80 or more compares as 128 to 255. On a platform
// with signed char, 0xFF would otherwise arrive as -1 and match no expected value.
Bytes BytesOf(const std::string& text)
{
    Bytes bytes;
    for (char c : text)
        bytes.push_back(static_cast<unsigned char>(c));
    return bytes;
}

// ---------------------------------------------------------------------------
// The writer

struct StreamCase {
    const char* name;
    // Receives a stream whose header is written and whose first track is open, with its time at
    // zero.
    std::function<void(Tmidistream&)> write;
    Bytes bytes;   // after the header and the track header
};

// Each case gets a fresh stream, so every first delta counts from time 0. Times are in crotchets
// and the division is 96, so a delta is the distance in ticks from the event before, followed by
// the event with its full status byte.
TEST(MidiStream, EventsAreWrittenByteForByte)
{
    // Worked values: 2.0 crotchets are 192 ticks, written 81 40 because 1 * 128 + 64 = 192. Tempo
    // 120 is 500000 microseconds a crotchet, 07 A1 20. A bend of 10240 is 80 * 128, so its low
    // byte is 0 and its high byte 0x50. In the last case the event at 0.5 gets delta 0 and the
    // stream stays at tick 96, so the event at 1.5 is 48 ticks on, not 96.
    const std::vector<StreamCase> cases = {
        {"two events at one time", [](Tmidistream& m) { m.WriteNoteOn(0, 60, 0, 100); m.WriteNoteOff(0, 60, 0); },
         {0x00, 0x90, 0x3C, 0x64, 0x00, 0x80, 0x3C, 0x00}},
        {"a crotchet after a quaver is 48 ticks", [](Tmidistream& m) { m.WriteNoteOff(0, 60, 0.5); m.WriteNoteOff(0, 61, 1.0); },
         {0x30, 0x80, 0x3C, 0x00, 0x30, 0x80, 0x3D, 0x00}},
        {"two crotchets are 81 40", [](Tmidistream& m) { m.WriteNoteOn(0, 60, 2.0, 1); },
         {0x81, 0x40, 0x90, 0x3C, 0x01}},
        {"half ticks go to the even neighbour", [](Tmidistream& m) { m.WriteNoteOff(0, 1, 0.5 / 96); m.WriteNoteOff(0, 2, 1.5 / 96); },
         {0x00, 0x80, 0x01, 0x00, 0x02, 0x80, 0x02, 0x00}},
        {"tempo 120", [](Tmidistream& m) { m.WriteTempo(120, 0); }, {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},
        {"no tempo below 1, not even a delta", [](Tmidistream& m) { m.WriteTempo(0, 1); m.WriteTempo(-60, 2); }, {}},
        {"6/8", [](Tmidistream& m) { m.WriteTimeSignature(6, 8, 0); }, {0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08}},
        {"3/4", [](Tmidistream& m) { m.WriteTimeSignature(3, 4, 0); }, {0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08}},
        {"a denominator of 3 is a crotchet", [](Tmidistream& m) { m.WriteTimeSignature(2, 3, 0); },
         {0x00, 0xFF, 0x58, 0x04, 0x02, 0x02, 0x18, 0x08}},
        {"two flats", [](Tmidistream& m) { m.WriteKeySignature(-2, 0); }, {0x00, 0xFF, 0x59, 0x02, 0xFE, 0x00}},
        {"bends", [](Tmidistream& m) { m.WritePitchBend(0, 10240, 0); m.WritePitchBend(1, 8192, 0); },
         {0x00, 0xE0, 0x00, 0x50, 0x00, 0xE1, 0x00, 0x40}},
        {"channel index 9 plays on channel 10, 8 on 8", [](Tmidistream& m) { m.WriteNoteOn(9, 60, 0, 90); m.WriteNoteOn(8, 60, 0, 90); },
         {0x00, 0x9A, 0x3C, 0x5A, 0x00, 0x98, 0x3C, 0x5A}},
        {"programs are 1-based", [](Tmidistream& m) { m.WriteProgramChange(0, 1, 0); m.WriteProgramChange(0, 128, 0); m.WriteProgramChange(0, 0, 0); },
         {0x00, 0xC0, 0x00, 0x00, 0xC0, 0x7F, 0x00, 0xC0, 0x00}},
        {"all sound off", [](Tmidistream& m) { m.WriteAllSoundOff(0, 0.5); }, {0x30, 0xB0, 0x78, 0x00}},
        {"text", [](Tmidistream& m) { m.WriteText("ab"); }, {0x00, 0xFF, 0x01, 0x02, 0x61, 0x62}},
        {"an earlier time follows at once", [](Tmidistream& m) { m.WriteNoteOff(0, 1, 1.0); m.WriteNoteOff(0, 2, 0.5); m.WriteNoteOff(0, 3, 1.5); },
         {0x60, 0x80, 0x01, 0x00, 0x00, 0x80, 0x02, 0x00, 0x30, 0x80, 0x03, 0x00}},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tmidistream m;
        m.WriteHeader(1, 1, 96);
        m.BeginTrack();
        c.write(m);
        const Bytes all = BytesOf(m.bytes());
        // Skips 14 bytes of file header and 8 of track header. The track is still open here, so
        // its length field is not yet worth comparing.
        EXPECT_EQ(Bytes(all.begin() + 22, all.end()), c.bytes);
    }
}

// Covers both ways of finishing a track. The first writes its end event and calls EndTrack; the
// second is closed by CloseTrack, which fills in the length but adds no end event, so its four
// bytes are the note on alone.
TEST(MidiStream, HeaderAndTrackLengths)
{
    Tmidistream m;
    m.WriteHeader(1, 2, 96);
    m.BeginTrack();
    m.WriteEndOfTrack(0);
    m.EndTrack();
    EXPECT_FALSE(m.trackOpen());
    m.BeginTrack();
    // The delta must come out as 0x60, a whole crotchet from zero: a new track starts its own
    // clock and does not go on from the track before.
    m.WriteNoteOn(0, 60, 1.0, 64);
    EXPECT_TRUE(m.trackOpen());
    m.CloseTrack();
    m.CloseTrack();   // nothing more
    const Bytes expected = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 0x60,
                            'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00,
                            'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x60, 0x90, 0x3C, 0x40};
    EXPECT_EQ(BytesOf(m.bytes()), expected);
}

// The packed number holds the encoded bytes with the first one to be written at the top, and count
// says how many there are. For example 128 is 1 * 128 + 0, giving 81 00, and 16384 needs a third
// byte, 81 80 00. The last value, 28 bits all set, is the largest that fits four bytes.
TEST(MidiStream, VariableLengthNumbersAndChannels)
{
    const std::vector<std::tuple<std::int32_t, std::uint32_t, int>> numbers = {
        {0, 0x00, 1}, {127, 0x7F, 1}, {128, 0x8100, 2}, {8192, 0xC000, 2},
        {16383, 0xFF7F, 2}, {16384, 0x818000, 3}, {(1 << 28) - 1, 0xFFFFFF7F, 4},
    };
    for (const auto& [value, packed, count] : numbers) {
        const MidiVarLen v = Tmidistream::EncodeVarLen(value);
        EXPECT_EQ(v.packed, packed) << value;
        EXPECT_EQ(v.count, count) << value;
    }
    // Indexes up to 8 map to themselves; from 9 on they move up by one, since channel 9 counted
    // from zero is the percussion channel of General MIDI. Index 255 must give 0, not a channel
    // number outside the four bits of a status byte.
    const std::vector<std::pair<int, int>> channels = {{0, 0}, {8, 8}, {9, 10}, {14, 15}, {255, 0}};
    for (const auto& [index, channel] : channels)
        EXPECT_EQ(MidiChannelIndex(std::uint8_t(index)), channel) << index;
}

TEST(Temperaments, EveryPitchClassIsBentOnItsOwnTrack)
{
    // The centre is 8192, and a semitone is 4096 steps, so a cent is 40.96. The just E is 13.69
    // cents flat: 13.69 * 40.96 is about 561, and 8192 - 561 = 7631. In the last row 4096 and
    // 12288 are a whole semitone down and up, which moves those classes onto a neighbouring key.
    const std::map<int, std::vector<int>> bends = {
        {tmPythagorean, {8192, 8753, 8352, 7952, 8512, 8112, 8672, 8272, 7872, 8432, 8032, 8592}},
        {tmJust, {8192, 6991, 8352, 8833, 7631, 8112, 7792, 8272, 8753, 7551, 8913, 7711}},
        {tmMeantone, {8192, 7213, 7913, 8614, 7631, 8331, 7352, 8057, 7070, 7770, 8466, 7492}},
        {tmBagpipe, {9544, 8983, 10346, 9544, 9626, 9544, 8905, 9855, 9544, 9544, 9544, 9703}},
        {tmDiatonicFold, {8192, 4096, 8192, 4096, 8192, 8192, 4096, 8192, 12288, 8192, 12288, 8192}},
    };
    for (const auto& [temperament, row] : bends)
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(TemperamentBend(k, temperament), row[std::size_t(k)]) << "temperament " << temperament << " class " << k;
    // Track 1 is the conductor's, so the twelve classes take tracks 2 to 13. Key 64 has class 4
    // and goes to track 6; key 127 has class 7 and goes to track 9.
    for (int key : {0, 60, 64, 71, 127})
        EXPECT_EQ(PitchClassTrack(key), key % 12 + 2);
}

// ---------------------------------------------------------------------------
// Tracks

class TracksTest : public PerformanceTest {
protected:
    // Sets the programs of a stave's two voices. A down of 0 means that both voices use the same
    // program.
    void Instrument(int stave, const char* name, int up, int down = 0)
    {
        Name(stave, name);
        score.Stave(stave).midiU = std::uint8_t(up);
        score.Stave(stave).midiD = std::uint8_t(down ? down : up);
    }
    // Collects the tracks of the staves in order. Stave s owns slots 2s - 1 and 2s, one for each
    // voice; the second is listed only when both is set, so the result then has two entries a
    // stave.
    std::vector<int> Slots(const PlayTrackTable& t, int staves, bool both = false)
    {
        std::vector<int> slots;
        for (int s = 1; s <= staves; ++s) {
            slots.push_back(t.TrackOfSlot(2 * s - 1));
            if (both)
                slots.push_back(t.TrackOfSlot(2 * s));
        }
        return slots;
    }
};

TEST_F(TracksTest, StavesOfOneNameAndInstrumentShareATrack)
{
    MakeSystems({2, 1});
    Instrument(1, "Flute", 74);
    Instrument(2, "Oboe", 69);
    Instrument(3, "flute", 74);   // the next system, the same part
    PlayTrackTable t;
    // The count returned includes the conductor track, so two instruments give 3. The comparison
    // of names ignores case: "flute" joins "Flute".
    EXPECT_EQ(AllocateTracks(score, t, 1, 3, tmEqual, {false, false, false}), 3);
    EXPECT_EQ(Slots(t, 3), (std::vector<int>{2, 3, 2}));
    EXPECT_EQ(t.TrackProgram[2], 74);
    EXPECT_EQ(t.TrackProgram[3], 69);

    Instrument(3, "Flute", 73);   // same name, another instrument
    // The same table is filled a second time, so nothing of the first allocation may survive in
    // it.
    EXPECT_EQ(AllocateTracks(score, t, 1, 3, tmEqual, {false, false, false}), 4);
    EXPECT_EQ(Slots(t, 3), (std::vector<int>{2, 3, 4}));
}

// Voices are split only when the stave's flag asks for it and the two programs differ. Either
// condition alone leaves both slots on track 2.
TEST_F(TracksTest, TwoVoicesOfDifferentInstrumentsGetTwoTracks)
{
    MakeSystems({1});
    Instrument(1, "Duo", 74, 72);
    PlayTrackTable t;
    EXPECT_EQ(AllocateTracks(score, t, 1, 1, tmEqual, {true}), 3);
    EXPECT_EQ(Slots(t, 1, true), (std::vector<int>{2, 3}));
    EXPECT_EQ(AllocateTracks(score, t, 1, 1, tmEqual, {false}), 2);
    EXPECT_EQ(Slots(t, 1, true), (std::vector<int>{2, 2}));
    Instrument(1, "Duo", 74, 74);
    EXPECT_EQ(AllocateTracks(score, t, 1, 1, tmEqual, {true}), 2);
}

// With 16 tracks and the first kept for the conductor, 15 instruments fit. Stave s takes track s +
// 1 until they run out, and a later stave looks for a track with its own program before it falls
// back on the last one.
TEST_F(TracksTest, InstrumentsBeyondFifteenShareAnInstrumentTrackNeverTheConductor)
{
    MakeSystems({17});
    const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                            "j", "k", "l", "m", "n", "o", "p", "q"};
    for (int s = 1; s <= 15; ++s)
        Instrument(s, names[std::size_t(s - 1)].c_str(), s);
    Instrument(16, "p", 3);    // the program of track 4
    Instrument(17, "q", 99);   // a program no track has: the last instrument track
    PlayTrackTable t;
    EXPECT_EQ(AllocateTracks(score, t, 1, 17, tmEqual, std::vector<bool>(17, false)), 16);
    EXPECT_EQ(t.TrackOfSlot(2 * 15 - 1), 16);
    EXPECT_EQ(t.TrackOfSlot(2 * 16 - 1), 4);
    EXPECT_EQ(t.TrackOfSlot(2 * 17 - 1), 16);
    EXPECT_EQ(t.TrackProgram[16], 15);   // the sharing stave does not change its program
}

// Pairs start at tracks 2, 4 and so on up to 14, which makes seven pairs for nine staves. Stave 8
// has a program of its own and falls back on the last pair, 14; stave 9 has program 3 and joins
// stave 3 on pair 6. Both voices of a stave report the unbent first track of the pair, even with
// the flags set.
TEST_F(TracksTest, QuarterTonesGiveEachStaveAPairWhoseSecondIsBent)
{
    MakeSystems({9});
    // The temporary string lives until the whole call has ended, so the pointer passed to
    // Instrument is valid for as long as the call runs.
    for (int s = 1; s <= 9; ++s)
        Instrument(s, s == 9 ? "other" : std::string(1, char('a' + s - 1)).c_str(), s == 9 ? 3 : s);
    PlayTrackTable t;
    EXPECT_EQ(AllocateTracks(score, t, 1, 9, tmQuarterTone, std::vector<bool>(9, true)), 15);
    EXPECT_EQ(Slots(t, 9, true), (std::vector<int>{2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14, 14, 14, 6, 6}));
    // Only the second track of each pair is bent, that is the odd tracks 3 to 15. Track 1 is the
    // conductor and track 16 belongs to no pair.
    for (int track = 1; track <= 16; ++track)
        EXPECT_EQ(t.Bent(track), track % 2 == 1 && track >= 3 && track <= 15) << track;
}

// ---------------------------------------------------------------------------
// Whole performances read back from their files

// One event of a track: its absolute tick and its bytes (status first; a
// meta event as FF, type and data).
struct MidiRecord {
    int tick = 0;
    Bytes bytes;
};
struct MidiFile {
    // Stays -1 when the header could not be read, so a failed parse cannot pass for a file of
    // format 0.
    int format = -1;
    int division = 0;
    std::vector<std::vector<MidiRecord>> tracks;   // [0] the conductor track
};

// Numbers in the file have their high byte first. The checked at() makes a file that breaks off
// throw instead of reading past its end.
int Word(const Bytes& b, std::size_t at) { return b.at(at) << 8 | b.at(at + 1); }
int Long(const Bytes& b, std::size_t at) { return Word(b, at) << 16 | Word(b, at + 2); }

// Reads a file strictly: every channel event must carry its status byte.
MidiFile ParseMidi(const Bytes& b)
{
    MidiFile f;
    EXPECT_GE(b.size(), 14u);
    // A file that is too short or has another header length comes back with format -1 and no
    // tracks, so callers check the track count before they index.
    if (b.size() < 14 || Long(b, 4) != 6)
        return f;
    f.format = Word(b, 8);
    const int count = Word(b, 10);
    f.division = Word(b, 12);
    std::size_t at = 14;
    for (int t = 0; t < count; ++t) {
        EXPECT_EQ(Bytes(b.begin() + long(at), b.begin() + long(at) + 4), BytesOf("MTrk"));
        // The end comes from the stored length alone. The events are then read on their own
        // account, and the two must meet exactly, which is how a wrong length shows.
        const std::size_t end = at + 8 + std::size_t(Long(b, at + 4));
        at += 8;
        std::vector<MidiRecord> track;
        int tick = 0;
        while (at < end) {
            int delta = 0;
            // Takes seven bits a byte for as long as the top bit is set; the byte without it is
            // the last. For 81 40 the loop leaves delta at 1, and the line after it makes 1 * 128
            // + 64 = 192.
            while (b.at(at) & 0x80)
                delta = delta << 7 | (b.at(at++) & 0x7F);
            delta = delta << 7 | b.at(at++);
            tick += delta;
            MidiRecord r{tick, {}};
            const int status = b.at(at);
            EXPECT_GE(status, 0x80) << "running status";
            // Three bytes suit a note, a bend or a control change. A meta event has status, type
            // and a length read here as one byte, so its data must stay below 128 bytes; a program
            // change has a single data byte.
            std::size_t length = 3;
            if (status == 0xFF)
                length = 3 + std::size_t(b.at(at + 2));
            else if ((status & 0xF0) == 0xC0)
                length = 2;
            r.bytes.assign(b.begin() + long(at), b.begin() + long(at + length));
            at += length;
            track.push_back(r);
        }
        EXPECT_EQ(at, end);
        // The end event must be the last record. Since reading goes on until the stored length is
        // used up, an event written after the end would also fail here.
        if (track.empty() || track.back().bytes != Bytes{0xFF, 0x2F, 0x00})
            ADD_FAILURE() << "track " << t + 1 << " does not end with its end";
        f.tracks.push_back(track);
    }
    // Nothing may follow the last track announced in the header.
    EXPECT_EQ(at, b.size());
    return f;
}

// A sounding note: track (1-based), channel, start tick, key, velocity and
// length in ticks.
struct Sounding {
    // The length is -1 until the note off is found, so a note that is never ended shows up as a
    // negative length.
    int track, channel, tick, key, velocity, length;
    bool operator==(const Sounding&) const = default;
};
// Pairs each note off with the earliest open note on of the same channel and key in the same
// track. A key struck twice before its first release therefore gives its first off to the first
// stroke. Meta events fall through, as their status FF gives the kind 0xF0.
std::vector<Sounding> Notes(const MidiFile& f)
{
    std::vector<Sounding> notes;
    for (std::size_t t = 0; t < f.tracks.size(); ++t) {
        // Kept for one track at a time, so a note left open in one track is not closed by an off
        // in another. It holds indexes into notes, not pointers, because notes grows while offs
        // are pending.
        std::map<std::pair<int, int>, std::vector<std::size_t>> open;
        for (const MidiRecord& r : f.tracks[t]) {
            const int kind = r.bytes[0] & 0xF0;
            const int channel = r.bytes[0] & 0x0F;
            if (kind == 0x90) {
                open[{channel, r.bytes[1]}].push_back(notes.size());
                notes.push_back({int(t) + 1, channel, r.tick, r.bytes[1], r.bytes[2], -1});
            } else if (kind == 0x80) {
                auto& waiting = open[{channel, r.bytes[1]}];
                if (waiting.empty()) {
                    ADD_FAILURE() << "a note off without its note on";
                    continue;
                }
                Sounding& n = notes[waiting.front()];
                n.length = r.tick - n.tick;
                waiting.erase(waiting.begin());
            }
        }
    }
    // The notes were gathered track by track and are put in order of time here. The sort is
    // stable, so notes that start together stay in order of track and then of writing, which lets
    // tests index the result.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Sounding& a, const Sounding& b) { return a.tick < b.tick; });
    return notes;
}

std::vector<int> Keys(const std::vector<Sounding>& notes)
{
    std::vector<int> keys;
    for (const Sounding& n : notes)
        keys.push_back(n.key);
    return keys;
}

// Middle-line B of the treble clef.
constexpr int B4 = 71;

class MidiFileTest : public PerformanceTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first here and last in TearDown, so the score is in its hands
        // before the settings are copied and still there when they are put back.
        PerformanceTest::SetUp();
        folder_ = fs::path(std::getenv("SCORVANE_DATA_DIR")) / "midi";
        fs::create_directories(folder_);
        savedSettings_ = score.ScoreSettings;
    }
    void TearDown() override
    {
        // Tests change the temperament and the quarter-tone switch in the score's settings;
        // without this the next test could start with them.
        score.ScoreSettings = savedSettings_;
        fs::remove_all(folder_);
        PerformanceTest::TearDown();
    }

    // The whole score as Save MIDI writes it, tempo marks as written.
    PerformanceOptions Whole(bool repeats = false) { return PerformanceOptions::WholeScore(score, "", repeats); }

    std::string Path(const char* name) const { return (folder_ / name).string(); }

    Bytes ReadBytes(const std::string& path)
    {
        // Binary mode, because translated line ends would change the bytes of the file on some
        // platforms.
        std::ifstream in(path, std::ios::binary);
        return BytesOf(std::string(std::istreambuf_iterator<char>(in), {}));
    }

    // Builds into a file and reads it back; an empty file when the build
    // failed.
    MidiFile Save(PerformanceOptions o)
    {
        o.fileName = Path("out.mid");
        // Removes what an earlier Save in the same test left, so that a build that claims success
        // without writing cannot be judged by the old file.
        fs::remove(o.fileName);
        if (!BuildPerformance(score, session, o)) {
            ADD_FAILURE() << "the build failed";
            return {};
        }
        return ParseMidi(ReadBytes(o.fileName));
    }

    // One stave in 4/4 with a treble clef.
    void OneStave()
    {
        MakeSystems({1});
        Name(1, "Oboe");
        score.Stave(1).midiU = 69;
        // The order counts: the clef becomes object 1 and the time signature object 2, and a later
        // test reaches the time signature by that index.
        AddClef(1, 20, ckTreble);
        AddTime(1, 40, 4, 4);
    }

    fs::path folder_;
    TScoreSettings savedSettings_;
};

TEST_F(MidiFileTest, TheConductorTrackAndAnInstrumentTrack)
{
    OneStave();
    AddKey(1, 30, -2);
    Run(1, {100, 120});
    const MidiFile f = Save(Whole());
    EXPECT_EQ(f.format, 1);
    EXPECT_EQ(f.division, 96);
    // An ASSERT, as everything below indexes the two tracks.
    ASSERT_EQ(f.tracks.size(), 2u);

    std::vector<Bytes> conductor;
    for (const MidiRecord& r : f.tracks[0]) {
        EXPECT_EQ(r.tick, 0);
        conductor.push_back(r.bytes);
    }
    Bytes text = {0xFF, 0x01, 22};
    for (char c : std::string("Produced by Scorvane 6"))
        text.push_back(c);
    // The events are compared in order: text, tempo, key, time, end. No tempo mark stands in this
    // score, and the tempo written is 500000 microseconds a crotchet, which is 120.
    EXPECT_EQ(conductor, (std::vector<Bytes>{text,
                                             {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
                                             {0xFF, 0x59, 0x02, 0xFE, 0x00},
                                             {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08},
                                             {0xFF, 0x2F, 0x00}}));

    const std::vector<MidiRecord>& oboe = f.tracks[1];
    // The seven records are the program change, two pairs of note on and note off, the
    // all-sound-off and the end of the track.
    ASSERT_EQ(oboe.size(), 7u);
    EXPECT_EQ(oboe[0].bytes, (Bytes{0xC0, 68}));   // program 69, channel 0
    // The last note off, then one all-sound-off half a crotchet later.
    EXPECT_EQ(oboe[4].bytes, (Bytes{0x80, B4 - 4, 0}));   // the G of the second crotchet
    // The second crotchet starts at 96 and sounds for 91 ticks, and the all-sound-off waits
    // another 48, so it stands at tick 235.
    EXPECT_EQ(oboe[5].tick, 96 + 91 + 48);
    EXPECT_EQ(oboe[5].bytes, (Bytes{0xB0, 0x78, 0x00}));
    EXPECT_EQ(oboe[6].tick, oboe[5].tick);
}

// The key and time signature events of a file, each with the track (1 the
// conductor) and tick it stands at: (track, tick, sharps or the numerator).
struct Signature {
    int track, tick, value;
    bool operator==(const Signature&) const = default;
};
// GoogleTest finds this function by argument lookup and uses it to print a signature in a failed
// comparison, where it would otherwise show raw bytes.
void PrintTo(const Signature& s, std::ostream* os) { *os << "{track " << s.track << ", tick " << s.tick << ", " << s.value << "}"; }
// Byte 3 is the first data byte after FF, the type and the length. It is read as signed so that
// the 0xFE of two flats comes back as -2; a numerator is small enough to be unaffected.
std::vector<Signature> SignaturesOf(const MidiFile& f, int type)
{
    std::vector<Signature> found;
    for (std::size_t t = 0; t < f.tracks.size(); ++t)
        for (const MidiRecord& r : f.tracks[t])
            if (r.bytes[0] == 0xFF && r.bytes[1] == type)
                found.push_back({int(t) + 1, r.tick, std::int8_t(r.bytes[3])});
    return found;
}

// A time signature stands where its bar starts, also after notes that take
// their time without sounding (cross heads); a key signature says the key
// the music sounds in, on a transposing stave too, and the conductor's first
// one is that of the top stave as it sounds.
TEST_F(MidiFileTest, TheSignaturesSayWhereAndInWhatKeyTheMusicSounds)
{
    // A drum-like stave in 2/4: a sounding crotchet and a cross head, then
    // 3/4 from the second bar.
    OneStave();
    // Object 2 is the time signature that OneStave appended after the clef; the 4/4 is turned into
    // 2/4 in place.
    score.Stave(1).objects[2].timesig.top = 2;
    score.Stave(1).objects[2].timesig.bot = 4;
    Run(1, {100});
    N(1, Add(1, {.x = 120})).head = nhCross;
    AddBar(1, 140);
    AddTime(1, 150, 3, 4);
    Run(1, {170, 190, 210});
    MidiFile f = Save(Whole());
    // The bar line is at tick 192 although the last sounding note ended long before, as the cross
    // head takes its 96 ticks in silence. The opening signature stands on the conductor track
    // only, and the change on the track of the stave.
    EXPECT_EQ(SignaturesOf(f, 0x58), (std::vector<Signature>{{1, 0, 2}, {2, 2 * 96, 3}}));
    // A full first bar is no upbeat, whatever time the next bar takes.
    const std::vector<Sounding> notes = Notes(f);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes[0].tick, 0);

    // A trumpet in B flat written in G and in D (sounding F and C) over a
    // tuba in F.
    FreshScore();
    MakeSystems({2});
    Name(1, "Trumpet");
    Name(2, "Tuba");
    score.Stave(1).midiU = 57;
    score.Stave(2).midiU = 59;
    // Two semitones down take two sharps off the key: the written 1 sharp sounds as 1 flat, and
    // the written 2 sharps as none.
    score.Stave(1).xpose = -2;
    for (int s : {1, 2}) {
        AddClef(s, 20, s == 1 ? ckTreble : ckBass);
        AddTime(s, 40, 2, 4);
    }
    AddKey(1, 30, 1);
    AddKey(2, 30, -1);
    Run(1, {100, 120});
    Run(2, {100, 120});
    AddBar(1, 140);
    AddKey(1, 150, 2);
    AddKey(2, 150, 0);
    Run(1, {170, 190});
    Run(2, {170, 190});
    f = Save(Whole());
    // The top stave's opening key goes to the conductor track, so track 2 holds only the change at
    // tick 192. The tuba on track 3 has its own opening key as well as its change.
    EXPECT_EQ(SignaturesOf(f, 0x59), (std::vector<Signature>{{1, 0, -1}, {2, 2 * 96, 0}, {3, 0, -1}, {3, 2 * 96, 0}}));
}

// A positive tempo is used as it is and the marks are ignored. A negative one follows the marks,
// scaled by its size over 120: with -60 a mark of 100 becomes 50. The opening tempo and the mark
// before the first note are both written, which is why tick 0 appears twice.
TEST_F(MidiFileTest, TempoFixedOrFollowingTheMarksScaled)
{
    struct Mark {
        int stave, x, bpm;
    };
    struct Case {
        const char* name;
        std::int32_t tempo;
        std::vector<Mark> marks;
        std::vector<std::pair<int, int>> written;   // tick, beats per minute
    };
    // Two systems of an oboe stave, crotchets at x 100 and 120 in each.
    const std::vector<Mark> eachSystem = {{1, 90, 100}, {2, 90, 80}};
    // The second mark stands between the crotchets of the first system, so it takes effect at tick
    // 96. The second system has no mark here and adds none.
    const std::vector<Mark> oneSystem = {{1, 90, 100}, {1, 110, 60}};
    const std::vector<Case> cases = {
        {"fixed", 90, eachSystem, {{0, 90}}},
        {"a mark in each system", -120, eachSystem, {{0, 100}, {0, 100}, {192, 80}}},
        {"a mark in each system at half speed", -60, eachSystem, {{0, 50}, {0, 50}, {192, 40}}},
        {"the file starts at the first of two marks", -120, oneSystem, {{0, 100}, {0, 100}, {96, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeSystems({1, 1});
        for (int s : {1, 2}) {
            Name(s, "Oboe");
            for (const Mark& m : c.marks)
                if (m.stave == s) {
                    TScoreObject& mark = Append(s, otTempo, m.x);
                    mark.tempo.tdur = durCrotchet;
                    mark.tempo.tbpm = m.bpm;
                }
            Run(s, {100, 120});
        }
        PerformanceOptions o = Whole();
        o.tempo = c.tempo;
        const MidiFile f = Save(o);
        ASSERT_FALSE(f.tracks.empty());
        std::vector<std::pair<int, int>> written;
        // The file stores microseconds a crotchet, and this division cuts off the remainder. For
        // 90 the stored value has to be 666666 to come back as 90; 666667 would give 89.
        for (const MidiRecord& r : f.tracks[0])
            if (r.bytes[0] == 0xFF && r.bytes[1] == 0x51)
                written.emplace_back(r.tick, 60000000 / (r.bytes[3] << 16 | r.bytes[4] << 8 | r.bytes[5]));
        EXPECT_EQ(written, c.written);
    }
}

TEST_F(MidiFileTest, SoundingLengthsByArticulation)
{
    struct Case {
        const char* name;
        std::function<void(TNoteData&)> mark;
        int length;   // ticks of a crotchet
    };
    // The cases also fix which mark wins when two are set: legato and tenuto keep the full 96
    // ticks even with a staccato or staccatissimo on the same note.
    const std::vector<Case> cases = {
        {"plain", [](TNoteData&) {}, 91},
        {"staccato", [](TNoteData& n) { n.stac = 1; }, 60},
        {"staccatissimo", [](TNoteData& n) { n.stac = 2; }, 30},
        {"staccato with tail", [](TNoteData& n) { n.stac = 3; }, 60},
        {"staccatissimo with tail", [](TNoteData& n) { n.stac = 4; }, 30},
        {"legato", [](TNoteData& n) { n.legato = 1; n.stac = 1; }, 96},
        {"tenuto", [](TNoteData& n) { n.emp = 1; n.stac = 2; }, 96},
        {"tenuto with tail", [](TNoteData& n) { n.emp = 4; }, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        OneStave();
        c.mark(N(1, Add(1, {.x = 100})));
        const std::vector<Sounding> notes = Notes(Save(Whole()));
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].length, c.length);
    }
}

// A note sounds as many ticks wherever it starts: a quaver plays 91/96 of
// its 48 ticks, which the file rounds once, to 46, whether the quaver
// starts on an even tick or an odd one (here after a dotted
// hemidemisemiquaver of 9 ticks).
TEST_F(MidiFileTest, ANoteSoundsAsManyTicksWhereverItStarts)
{
    // Half of 91 is 45.5, which rounds to the even 46. Rounding start and end apart would give 105
    // + 45.5 = 150.5, cut to 150, and a length of 45 for the quaver at 105, but 46 for the one at
    // 0.
    OneStave();
    Run(1, {100, 120}, durQuaver);
    Add(1, {.x = 140, .d = durHemidemisemiquaver, .dots = 1});
    Run(1, {160, 180}, durQuaver);
    const std::vector<Sounding> notes = Notes(Save(Whole()));
    std::vector<std::pair<int, int>> quavers;   // start tick, length
    // Leaves out the short dotted note at 96, which is there only to push the quavers behind it to
    // the odd ticks 105 and 153.
    for (const Sounding& n : notes)
        if (n.tick != 96)
            quavers.emplace_back(n.tick, n.length);
    EXPECT_EQ(quavers, (std::vector<std::pair<int, int>>{{0, 46}, {48, 46}, {105, 46}, {153, 46}}));
}

TEST_F(MidiFileTest, DownbeatsSoundAtFullVelocityOtherNotesAtNinetyPercent)
{
    OneStave();
    Run(1, {100, 120, 140});
    AddBar(1, 160);
    TScoreObject& forte = Append(1, otSymbolRow, 170);
    forte.sy = 142;
    Run(1, {180, 200});
    const int f = SymbolVelocity(142);
    // Makes sure that the symbol does carry a velocity; with 0 the comparisons below would say
    // nothing about loudness.
    ASSERT_GT(f, 0);
    const int f90 = int(std::nearbyint(f * 0.9));
    std::vector<int> velocities;
    for (const Sounding& n : Notes(Save(Whole())))
        velocities.push_back(n.velocity);
    // Without a dynamic a downbeat has 90 and the other notes 81. After the symbol the same ratio
    // applies to its velocity, and the bar line makes the note behind it a downbeat although the
    // first bar holds only three crotchets.
    EXPECT_EQ(velocities, (std::vector<int>{90, 81, 81, f, f90}));

    PerformanceOptions flat = Whole();
    // With flat accents the downbeats lose their extra and every note sounds at ninety percent, so
    // 90 becomes 81 and f becomes f90.
    flat.flatAccents = true;
    velocities.clear();
    for (const Sounding& n : Notes(Save(flat)))
        velocities.push_back(n.velocity);
    EXPECT_EQ(velocities, (std::vector<int>{81, 81, 81, f90, f90}));
}

TEST_F(MidiFileTest, ATremoloOnItsStemRepeatsTheNote)
{
    OneStave();
    TNoteData& minim = N(1, Add(1, {.x = 100, .d = durMinim}));
    minim.tbars = 2;
    minim.strem = 2;   // semiquavers: eight in the minim
    Run(1, {200});
    const std::vector<Sounding> notes = Notes(Save(Whole()));
    // Eight strokes of 24 ticks fill the 192 of the minim, and the plain crotchet after it makes
    // nine. Every stroke keeps the downbeat's velocity, not only the first.
    ASSERT_EQ(notes.size(), 9u);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(notes[std::size_t(k)].tick, 24 * k);
        EXPECT_EQ(notes[std::size_t(k)].length, 23);   // 91/96 of a semiquaver
        EXPECT_EQ(notes[std::size_t(k)].velocity, 90);
    }
    EXPECT_EQ(notes[8].tick, 192);
}

TEST_F(MidiFileTest, ATieAcrossASystemBreakSoundsOnce)
{
    MakeSystems({1, 1});
    for (int s : {1, 2}) {
        Name(s, "Oboe");
        score.Stave(s).midiU = 69;
    }
    const int a = Add(1, {.x = 100});
    const int b = Add(1, {.x = 200, .d = durMinim});
    // A tie is marked at both ends by the index of the partner object in the same stave. Across
    // the system break there is no such index, so both sides carry CrossSystemTie instead.
    N(1, a).t_rt = std::uint8_t(b);
    N(1, b).t_lf = std::uint8_t(a);
    N(1, b).t_rt = CrossSystemTie;
    const int c = Add(2, {.x = 100});
    N(2, c).t_lf = CrossSystemTie;
    Run(2, {120});
    const MidiFile f = Save(Whole());
    ASSERT_EQ(f.tracks.size(), 2u);   // both systems on the oboe's track
    const std::vector<Sounding> notes = Notes(f);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].tick, 0);
    // 96 + 192 + 96 = 384: the tied sound keeps its full length. The shortening to 91 that the
    // plain crotchet after it shows would have made it 379.
    EXPECT_EQ(notes[0].length, 4 * 96);
    EXPECT_EQ(notes[1].tick, 4 * 96);
    EXPECT_EQ(notes[1].length, 91);
}

TEST_F(MidiFileTest, RepeatsAndEndingsPlayAsWritten)
{
    struct Case {
        const char* name;
        std::function<void()> build;   // notes at 100, 200, ... of pitch 0, 1, ...
        std::vector<int> order;        // the pitches as they sound
    };
    // A first-time bracket as the leg dialog's preset draws it: solid, legs
    // down at both ends; the second-time one has its left leg only.
    auto bracket = [this](int x, int ends) {
        TScoreObject& line = Append(1, otLine, x);
        line.line.relx = 80;
        line.line.ldep = 1;
        line.line.leg = 16;
        line.line.legdir = 1;
        line.line.wend = std::uint8_t(ends);
    };
    // Without a repeat start the music goes back to the beginning, as in the first case. In the
    // third the second time leaves out the bar under the first bracket. In the last one bar line
    // closes a repeat and opens the next, so B is repeated from there and not from A.
    const std::vector<Case> cases = {
        {"A B :|| C D", [this] { AddBar(1, 250, blRepeatEnd); }, {0, 1, 0, 1, 2, 3}},
        {"||: A :|| B ||: C :|| D",
         [this] { AddBar(1, 50, blRepeatStart); AddBar(1, 150, blRepeatEnd); AddBar(1, 250, blRepeatStart);
              AddBar(1, 350, blRepeatEnd); },
         {0, 0, 1, 2, 2, 3}},
        {"||: A [1. B :|| [2. C D (leg dialog presets)",
         [&] { AddBar(1, 50, blRepeatStart); bracket(160, 6); AddBar(1, 250, blRepeatEnd); bracket(260, 2); },
         {0, 1, 0, 2, 3}},
        {"||: A :||: B :|| C D",
         [this] { AddBar(1, 50, blRepeatStart); AddBar(1, 150, blRepeatBoth); AddBar(1, 250, blRepeatEnd); },
         {0, 0, 1, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        OneStave();
        for (int k = 0; k < 4; ++k)
            Add(1, {.x = 100 * (k + 1), .p = k});
        // The bar lines and brackets are added when all four notes are already there, so their x
        // alone puts them between the notes.
        c.build();
        std::vector<int> order;
        const std::vector<Sounding> notes = Notes(Save(Whole(true)));
        for (const Sounding& n : notes)
            order.push_back(n.key - B4);
        std::vector<int> expected;
        // Turns steps on the stave into semitones above B: C is 1, D is 3 and E is 5, as B to C is
        // only a semitone.
        for (int p : c.order)   // middle-line B, C, D, E
            expected.push_back(std::vector<int>{0, 1, 3, 5}[std::size_t(p)]);
        EXPECT_EQ(order, expected);
        // Each note must start exactly a crotchet after the one before, so that a jump back or
        // past a bracket leaves neither a gap nor an overlap.
        for (std::size_t k = 1; k < notes.size(); ++k)
            EXPECT_EQ(notes[k].tick, notes[k - 1].tick + 96) << "note " << k;
    }
}

// The bar lines of the top stave stand for the whole system: a repeat goes
// back to, and from, where every stave has reached the bar line, however
// short the top stave's last note before it.
TEST_F(MidiFileTest, ARepeatTakesTheBarLineWhereEveryStaveReachesIt)
{
    struct Case {
        const char* name;
        std::function<void()> build;   // the top stave's notes and bar lines
        std::vector<int> upper;        // the top stave's pitches as they sound, one a crotchet
        int lower;                     // crotchets the lower stave sounds, one a crotchet
    };
    // In the first case the top stave is done after 24 ticks, but the lower one reaches the bar
    // line at 96, so the repeat starts there. In the second the top stave ends at 96 + 24 = 120
    // and the jump back still waits for 192. The lower stave shows the same by an unbroken row of
    // crotchets.
    const std::vector<Case> cases = {
        {"a repeat start after a semiquaver",
         [this] {
             Add(1, {.x = 100, .d = durSemiquaver, .p = 0});
             AddBar(1, 150, blRepeatStart);
             Add(1, {.x = 200, .p = 1});
             AddBar(1, 250, blRepeatEnd);
             Add(1, {.x = 300, .p = 2});
         },
         {0, 1, 1, 2}, 4},
        {"a repeat end after a semiquaver",
         [this] {
             Add(1, {.x = 100, .p = 0});
             Add(1, {.x = 200, .d = durSemiquaver, .p = 1});
             AddBar(1, 250, blRepeatEnd);
             Add(1, {.x = 300, .p = 2});
         },
         {0, 1, 0, 1, 2}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeSystems({2});
        for (int s : {1, 2}) {
            AddClef(s, 20, ckTreble);
            AddTime(s, 40, 1, 4);   // no upbeat to shift
        }
        c.build();
        Run(2, {100, 200, 300});
        // Puts the lower stave below B4, so that the key alone tells the staves apart when the
        // notes are read back. Objects are numbered from 1.
        for (int i = 1; i <= score.Stave(2).nobj; ++i)
            if (score.Stave(2).objects[i].typ == otNote)
                score.Stave(2).objects[i].note.p = -4;
        std::vector<std::pair<int, int>> upper;   // tick, pitch
        std::vector<int> lower;                   // ticks
        for (const Sounding& n : Notes(Save(Whole(true)))) {
            if (n.key >= B4)
                upper.emplace_back(n.tick, n.key);
            else
                lower.push_back(n.tick);
        }
        std::vector<std::pair<int, int>> expectedUpper;
        for (std::size_t k = 0; k < c.upper.size(); ++k)
            expectedUpper.emplace_back(int(96 * k), B4 + std::vector<int>{0, 1, 3}[std::size_t(c.upper[k])]);
        std::vector<int> expectedLower;
        for (int k = 0; k < c.lower; ++k)
            expectedLower.push_back(96 * k);
        EXPECT_EQ(upper, expectedUpper);
        EXPECT_EQ(lower, expectedLower);
    }
}

TEST_F(MidiFileTest, AFirstTimeBarWithoutASecondIsRefusedOnlyWhenNothingFollows)
{
    OneStave();
    Add(1, {.x = 100, .p = 0});
    Add(1, {.x = 200, .p = 1});
    AddBar(1, 50, blRepeatStart);
    // As the first-time bar command makes it.
    ASSERT_TRUE(AddTimeBar(score, 1, 150, 245, 12, "Times New Roman", "1", tbFirstTime));
    AddBar(1, 250, blRepeatEnd);
    RecordingMessageBoxes boxes;
    // This needs no file to fail: the refusal comes from the build, and its message names the
    // stave.
    EXPECT_FALSE(BuildPerformance(score, session, Whole(true)));
    EXPECT_EQ(boxes.texts(MessageKind::Error),
              (std::vector<std::string>{"Final first time bar has no second time bar in stave 1.\n\nPlayback aborted."}));

    // What follows the repeat end of a first-time bar without a second is the
    // second time: the first-time bar is left out and the music goes on.
    boxes.clear();
    Add(1, {.x = 300, .p = 2});
    // The keys are B, C, B and D: the C under the first-time bar sounds once, and the second time
    // goes straight on to what follows the repeat end.
    EXPECT_EQ(Keys(Notes(Save(Whole(true)))), (std::vector<int>{B4, B4 + 1, B4, B4 + 3}));
    EXPECT_TRUE(boxes.messages().empty());

    // With its second-time bar the first-time bar is left out the second time.
    boxes.clear();
    ASSERT_TRUE(AddTimeBar(score, 1, 255, 330, 12, "Times New Roman", "2", tbSecondTime));
    EXPECT_EQ(Keys(Notes(Save(Whole(true)))), (std::vector<int>{B4, B4 + 1, B4, B4 + 3}));
    EXPECT_TRUE(boxes.messages().empty());
}

TEST_F(MidiFileTest, SavingShiftsOnlyARealUpbeat)
{
    struct Case {
        const char* name;
        std::function<void()> build;
        int firstTick;
    };
    // In the first case one crotchet stands before the bar line of a 3/4 bar. Moved by two beats
    // it starts at 192, and the bar line falls on 288, a whole bar. The other cases have a full
    // first bar, or nothing before the first bar line, and stay at 0.
    const std::vector<Case> cases = {
        {"a one-beat upbeat in 3/4", [this] { AddTime(1, 40, 3, 4); Run(1, {100}); AddBar(1, 150); Run(1, {200, 220, 240}); }, 2 * 96},
        {"a one-bar piece", [this] { AddTime(1, 40, 3, 4); Run(1, {100, 120, 140}); AddBar(1, 160); }, 0},
        {"a stave opening with a bar line", [this] { AddTime(1, 40, 3, 4); AddBar(1, 60); Run(1, {100, 120, 140}); AddBar(1, 160); Run(1, {200}); }, 0},
        {"a full first bar", [this] { AddTime(1, 40, 2, 4); Run(1, {100, 120}); AddBar(1, 160); Run(1, {200}); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeSystems({1});
        c.build();
        const std::vector<Sounding> notes = Notes(Save(Whole()));
        ASSERT_FALSE(notes.empty());
        EXPECT_EQ(notes[0].tick, c.firstTick);
        PerformanceOptions play = Whole();
        // Without save mode the performance starts at once, so even the upbeat stands at tick 0.
        play.saveMode = false;
        EXPECT_EQ(Notes(Save(play))[0].tick, 0);
    }
}

TEST_F(MidiFileTest, JustIntonationPlaysEachPitchClassOnItsTrack)
{
    OneStave();
    Add(1, {.x = 100, .p = -4});   // E
    Add(1, {.x = 120, .p = -3});   // F
    Add(1, {.x = 140, .p = -4});
    score.ScoreSettings.temperament = tmJust;
    PerformanceOptions o = Whole();
    // The program of the options replaces the stave's 69 on all twelve tracks. It is counted from
    // 1, so the file holds 19.
    o.patch = 20;
    const MidiFile f = Save(o);
    ASSERT_EQ(f.tracks.size(), 13u);
    for (int t = 2; t <= 13; ++t)
        EXPECT_EQ(f.tracks[std::size_t(t - 1)][0].bytes, (Bytes{0xC0 + MidiChannelIndex(std::uint8_t(t - 2)), 19})) << "track " << t;
    // E: track 6, channel 4, bent 13.69 cents flat before its first note.
    const std::vector<MidiRecord>& e = f.tracks[5];
    ASSERT_GE(e.size(), 4u);
    EXPECT_EQ(e[1].bytes, (Bytes{0xC4, 19}));
    // A bend is sent as two groups of seven bits, the low one first: 7631 is 59 * 128 + 79, so the
    // bytes are 79 and 59. It has to stand before the note on, or the note would start unbent.
    EXPECT_EQ(e[2].bytes, (Bytes{0xE4, 7631 & 0x7F, 7631 >> 7}));
    // The velocity is compared with itself, so only the channel and the key are checked here.
    EXPECT_EQ(e[3].bytes, (Bytes{0x94, 64, e[3].bytes[2]}));
    const std::vector<Sounding> notes = Notes(f);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ((std::vector<int>{notes[0].track, notes[1].track, notes[2].track}), (std::vector<int>{6, 7, 6}));
    EXPECT_EQ(score.ScoreSettings.temperament, tmJust);
}

TEST_F(MidiFileTest, AQuarterSharpSoundsOnTheBentTwinAndTheSettingStays)
{
    OneStave();
    score.ScoreSettings.quartertones = true;
    Add(1, {.x = 100, .p = 0});
    TScoreObject& quarterSharp = Append(1, otAccidental, 115);
    quarterSharp.accidental.ap = 0;
    quarterSharp.accidental.atyp = 3;
    Add(1, {.x = 120, .p = 0});
    const MidiFile f = Save(Whole());
    // The conductor, the oboe's track and its bent twin. The twin has the same program but a
    // channel of its own, since a bend acts on a whole channel and would pull the plain B with it.
    ASSERT_EQ(f.tracks.size(), 3u);
    EXPECT_EQ(f.tracks[2][0].bytes, (Bytes{0xC1, 68}));
    EXPECT_EQ(f.tracks[2][1].bytes, (Bytes{0xE1, 0x00, 0x50}));   // +50 cents
    const std::vector<Sounding> notes = Notes(f);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(std::make_pair(notes[0].track, notes[0].key), std::make_pair(2, B4));
    // The key stays B4; only the track, and with it the bend of 2048 steps above the centre, makes
    // the quarter tone.
    EXPECT_EQ(std::make_pair(notes[1].track, notes[1].key), std::make_pair(3, B4));
    EXPECT_EQ(score.ScoreSettings.temperament, tmEqual);   // decided per build, never stored
}

TEST_F(MidiFileTest, SeventeenInstrumentsLoseNoNoteAndLeaveTheConductorAlone)
{
    MakeSystems({17});
    for (int s = 1; s <= 17; ++s) {
        Name(s, ("Part " + std::to_string(s)).c_str());
        score.Stave(s).midiU = std::uint8_t(s + 40);
        Run(s, {100});
    }
    const MidiFile f = Save(Whole());
    ASSERT_EQ(f.tracks.size(), 16u);
    const std::vector<Sounding> notes = Notes(f);
    EXPECT_EQ(notes.size(), 17u);
    for (const Sounding& n : notes)
        EXPECT_NE(n.track, 1);
    // Programs 41 to 57 all differ, so staves 16 and 17 find no track with theirs and join stave
    // 15 on the last one: three notes there.
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(), [](const Sounding& n) { return n.track == 16; }), 3);
}

TEST_F(MidiFileTest, AProgramAbove128IsSilent)
{
    MakeSystems({2});
    Name(1, "Click");
    score.Stave(1).midiU = 129;
    Name(2, "Oboe");
    score.Stave(2).midiU = 69;
    for (int s : {1, 2})
        Run(s, {100, 120});
    const MidiFile f = Save(Whole());
    ASSERT_EQ(f.tracks.size(), 3u);
    // The silent stave keeps its track, so the numbering of the others does not depend on it. Only
    // meta events and control changes may stand in it, not even a program change.
    for (const MidiRecord& r : f.tracks[1])
        EXPECT_TRUE(r.bytes[0] == 0xFF || r.bytes[0] == 0xB0) << "the silent track writes " << r.bytes[0];
    EXPECT_EQ(Notes(f).size(), 2u);
}

// Music whose notes are all silent still saves its file, with no note in
// it: a cross head, or a small note while grace notes are not played.
TEST_F(MidiFileTest, MusicWhoseNotesAreAllSilentSavesASilentFile)
{
    for (const bool crossHead : {true, false}) {
        SCOPED_TRACE(crossHead ? "a cross head" : "a small note");
        FreshScore();
        MakeSystems({1});
        const int i = Add(1, {.x = 100, .nsize = crossHead ? 0 : 1});
        if (crossHead)
            N(1, i).head = 1;
        PerformanceOptions o = Whole();
        // Matters to the small note only; the cross head is silent whatever this option says.
        o.graceNotes = false;
        const MidiFile f = Save(o);
        EXPECT_FALSE(f.tracks.empty());
        EXPECT_TRUE(Notes(f).empty());
    }
}

TEST_F(MidiFileTest, TheScoreAndTheUndoRingAreUntouched)
{
    // Once with an undo depth of 0 and once with room for steps, as a build that recorded an undo
    // step could go unnoticed with only the first.
    for (const int depth : {0, 50}) {
        SCOPED_TRACE(depth);
        FreshScore();
        OneStave();
        // Quarter-tone mode without quarter tones allowed: equal temperament.
        score.ScoreSettings.temperament = tmQuarterTone;
        Run(1, {100, 120, 140});
        score.Stave(1).midiD = 0;
        AddBar(1, 200);
        Add(1, {.x = 250, .d = durSemibreve, .rest = true});
        const std::int32_t savedDepth = UndoDepth;
        UndoDepth = depth;
        UndoOpen();
        // Taken after UndoOpen, so that the comparison covers the build and nothing that the
        // set-up did.
        const auto before = ScoreBytes();
        const TScoreSettings settings = score.ScoreSettings;
        Save(Whole(true));
        EXPECT_EQ(ScoreBytes(), before);
        EXPECT_EQ(score.ScoreSettings.temperament, settings.temperament);
        EXPECT_EQ(UndoCount, 0);
        // The depth is a global, so it is put back for the tests that follow, after the ring that
        // was opened with it is closed.
        UndoClose();
        UndoDepth = savedDepth;
    }
}

TEST_F(MidiFileTest, AFailedWriteIsReportedAndLeavesTheOldFile)
{
    OneStave();
    Run(1, {100});
    RecordingMessageBoxes boxes;
    PerformanceOptions o = Whole();
    // The folder "missing" does not exist, so the file cannot be created there.
    o.fileName = Path("missing/out.mid");
    EXPECT_FALSE(BuildPerformance(score, session, o));
    ASSERT_EQ(boxes.texts(MessageKind::Error).size(), 1u);
    // A match at position 0 means that the message starts with this sentence; what comes after it
    // is left open.
    EXPECT_EQ(boxes.texts(MessageKind::Error)[0].rfind("The MIDI file could not be written.", 0), 0u);

    // A file replaced whole, with nothing left beside it.
    o.fileName = Path("old.mid");
    { std::ofstream(o.fileName) << "old"; }
    EXPECT_TRUE(BuildPerformance(score, session, o));
    EXPECT_EQ(ParseMidi(ReadBytes(o.fileName)).format, 1);
    // The folder is new for each test, so a single entry shows both that the replacement left no
    // helper file and that the failed build before it left nothing.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

// Sound of a score, rendered without a sound device.
TEST_F(MidiFileTest, AScoreRendersToSoundOfItsLength)
{
    const std::string font = GeneralMidiSoundFont();
    if (font.empty())
        GTEST_SKIP() << "no General MIDI sound font installed";
    OneStave();
    Run(1, {100, 120, 140, 160});
    PerformanceOptions o = Whole();
    o.fileName = Path("four.mid");
    ASSERT_TRUE(BuildPerformance(score, session, o));
    std::vector<std::uint8_t> midi;
    ASSERT_TRUE(ReadFileBytes(o.fileName, midi));

    RenderedSound sound;
    std::string error;
    ASSERT_TRUE(RenderMidi(midi, font, sound, error)) << error;
    // Four crotchets at 120 and the all-sound-off half a crotchet after the
    // last note's end: 427 ticks of 5.2 ms.
    EXPECT_NEAR(sound.Seconds(), 427 / 96.0 * 0.5, 0.05);
    // Root mean square of the samples between two times. The samples of the two channels
    // alternate, hence the factor 2. Samples past the end count as silence, because the sum is
    // divided by the full width of the window.
    auto loudness = [&](double from, double to) {
        double sum = 0;
        const std::size_t a = std::size_t(from * sound.sampleRate) * 2, b = std::size_t(to * sound.sampleRate) * 2;
        for (std::size_t i = a; i < b && i < sound.samples.size(); ++i)
            sum += double(sound.samples[i]) * sound.samples[i];
        return std::sqrt(sum / double(b - a));
    };
    // A crotchet lasts 0.5 seconds and sounds for 91/96 of it, about 0.47. The window from 0.05 to
    // 0.4 leaves out the attack and the release and lies wholly within the note.
    for (int beat = 0; beat < 4; ++beat)
        EXPECT_GT(loudness(beat * 0.5 + 0.05, beat * 0.5 + 0.4), 300.0) << "beat " << beat;

    // The WAV file holds the same samples behind a 44-byte PCM header.
    const std::string wav = Path("four.wav");
    ASSERT_TRUE(WriteWavFile(wav, sound, error)) << error;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(wav, bytes));
    ASSERT_EQ(bytes.size(), 44 + sound.samples.size() * 2);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    // Reads n bytes with the lowest first, so it starts at the highest one and shifts downwards.
    auto le = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int k = n - 1; k >= 0; --k)
            v = v << 8 | bytes[at + std::size_t(k)];
        return v;
    };
    // The fields checked from here are the channel count, the sample rate, the bits a sample and
    // the size of the data in bytes.
    EXPECT_EQ(le(22, 2), 2u);
    EXPECT_EQ(le(24, 4), std::uint32_t(sound.sampleRate));
    EXPECT_EQ(le(34, 2), 16u);
    EXPECT_EQ(le(40, 4), sound.samples.size() * 2);
    // Sample 20000 lies at byte 40044. Comparing one from inside the music shows that data and
    // header do not overlap and that the byte order and the sign are right.
    EXPECT_EQ(std::int16_t(le(44 + 2 * 20000, 2)), sound.samples[20000]);
}

TEST(Synth, WhatCannotBePlayedIsReportedAndNothingHangs)
{
    const std::string font = GeneralMidiSoundFont();
    // A smallest playable file: format 0 with one crotchet. The track length 12 is three events of
    // four bytes each.
    const std::vector<std::uint8_t> good = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                            'M', 'T', 'r', 'k', 0, 0, 0, 12, 0, 0x90, 60, 100,
                                            0x60, 0x80, 60, 0, 0, 0xFF, 0x2F, 0};
    const struct {
        const char* what;
        std::vector<std::uint8_t> midi;
        std::string font;
    } cases[] = {
        {"no bytes", {}, font},
        {"not a MIDI file", {'R', 'I', 'F', 'F', 1, 2, 3}, font},
        {"no sound font", good, ""},
        {"a missing sound font", good, "/nonexistent/font.sf2"},
    };
    for (const auto& c : cases) {
        // With no font installed, font is empty too and a bad file would fail for want of a font,
        // which says nothing about the file. The case with good bytes and no font is kept, as it
        // tests just that.
        if (c.font.empty() && font.empty() && c.midi != good)
            continue;
        RenderedSound sound;
        std::string error;
        EXPECT_FALSE(RenderMidi(c.midi, c.font, sound, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;

        // Playing returns at once; a failure is reported, never a hang.
        MidiPlayer player(c.font);
        player.Play(c.midi);
        // Waits at most 6000 * 10 ms, a minute, so a player that never stops fails the check after
        // the loop instead of blocking the run.
        for (int i = 0; i < 6000 && player.IsPlaying(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(player.State(), MidiPlayer::Failed) << c.what;
        EXPECT_FALSE(player.Error().empty()) << c.what;
    }

    // A playable file on whatever sound device there is: it plays or says
    // why not, and Stop ends it at once.
    if (font.empty())
        return;
    MidiPlayer player(font);
    player.Play(good);
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    // The state may be a failure where there is no device, but it must not claim that the music
    // was played to its end.
    EXPECT_NE(player.State(), MidiPlayer::Finished);
}

TEST(MidiPlayer, PlaysIntoNothingAtThePaceOfTheMusicOrSaysThereIsNoDevice)
{
    const std::string font = GeneralMidiSoundFont();
    if (font.empty())
        GTEST_SKIP() << "no General MIDI sound font";
    // Two quavers (48 ticks each): half a second at 120.
    const std::vector<std::uint8_t> midi = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                            'M', 'T', 'r', 'k', 0, 0, 0, 20, 0, 0x90, 60, 100,
                                            0x30, 0x80, 60, 0, 0, 0x90, 64, 100, 0x30, 0x80, 64, 0, 0, 0xFF, 0x2F, 0};
    MidiPlayer player(font, "none");
    // Called before the first Play, so the player may begin to load its font ahead of the music.
    player.Prepare();
    for (int round = 0; round < 2; ++round) {   // the second playing uses the loaded synthesiser
        const auto start = std::chrono::steady_clock::now();
        player.Play(midi);
        for (int i = 0; i < 6000 && player.IsPlaying(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(player.State(), MidiPlayer::Finished) << player.Error();
        EXPECT_TRUE(player.Sounded());
        // Only the second round is timed, because time spent loading in the first could hide a
        // player that runs ahead of the music. The limit of 0.45 leaves a little room below the
        // half second that the music takes.
        if (round == 1) {
            EXPECT_GE(seconds, 0.45) << "played at the pace of the music";
        }
    }

    MidiPlayer nowhere(font, "no-such-device");
    nowhere.Play(midi);
    for (int i = 0; i < 6000 && nowhere.IsPlaying(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(nowhere.State(), MidiPlayer::Failed);
    EXPECT_NE(nowhere.Error().find("no sound device"), std::string::npos) << nowhere.Error();
    // Nothing was heard, so a caller can tell a missing device from a piece that was played.
    EXPECT_FALSE(nowhere.Sounded());
}

} // namespace
