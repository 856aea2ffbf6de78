/*
 * Assigns stave voices to playback tracks and computes the pitch bends of the temperaments.
 * AllocateTracks clears the table, then walks the staves in order; each looks for a track already
 * opened under its name and program, otherwise takes the next one after count, and shares an open
 * track once they run out. The voice slots and track programs are filled from the result. The
 * pitch-class functions at the end use no table: they work from the key or pitch class alone.
 */
#include "playback/tracks.h"
#include "platform/ascii.h"

#include "model/score.h"
#include "model/text_utils.h"

#include <algorithm>
#include <cmath>

namespace {

// By temperament and pitch class (C = 0): ratios to C for rows 1..3, cents
// from equal temperament for rows 4 and 6; rows 0 and 5 make no bends.
constexpr double TemperamentTable[7][12] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 2187.0 / 2048, 9.0 / 8, 32.0 / 27, 81.0 / 64, 4.0 / 3, 729.0 / 512, 3.0 / 2, 128.0 / 81, 27.0 / 16,
     16.0 / 9, 243.0 / 128},
    {1, 25.0 / 24, 9.0 / 8, 6.0 / 5, 5.0 / 4, 4.0 / 3, 45.0 / 32, 3.0 / 2, 8.0 / 5, 5.0 / 3, 9.0 / 5, 15.0 / 8},
    {1.0, 1.044938, 1.11806, 1.196303, 1.25, 1.337464, 1.397566, 1.495453, 1.562475, 1.671817, 1.788706,
     1.869194},
    {33, 19.3, 52.6, 33, 35, 33, 17.4, 40.6, 33, 33, 33, 36.9},
    {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50},
    {0, -100, 0, -100, 0, 0, -100, 0, 100, 0, 100, 0},
};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return AsciiLower(c); });
    return text;
}

std::string NameOf(const Score& score, int stave)
{
    return Lower(score.Stave(stave).sname.str());
}

// Only sets the bent bit and never clears it, so the table must have been reset before a new
// build.
void Open(PlayTrackTable& table, int track, const std::string& name, int program, bool bent)
{
    TPlayTrack& t = table.PlayTracks[std::size_t(track)];
    t.name = name;
    t.program = program;
    t.bent = bent;
    if (bent)
        table.BentTracks |= std::uint32_t(1) << track;
}

// The track of one stave voice in equal temperament.
int EqualTrack(PlayTrackTable& table, const std::string& name, int program)
{
    int t = FindTrackForStave(table, name, program);
    if (t == 0)
        t = table.count + 1;
    if (t > MaxPlayTracks) {
        // The shared track is not reopened, so it keeps the name and program of its first stave;
        // on the last resort, track 16, the voice plays with that track's program.
        t = FindTrackByProgram(table, program);
        if (t == 0)
            t = MaxPlayTracks;
        return t;   // shares a track that is already open
    }
    table.count = std::max(table.count, t);
    Open(table, t, name, program, false);
    return t;
}

// The unbent track of a stave's quarter-tone pair.
int QuarterTonePair(PlayTrackTable& table, const std::string& name, int program)
{
    constexpr int lastPair = MaxPlayTracks - 2;   // 14 and 15
    int t = FindTrackForStave(table, name, program);
    if (t == 0)
        t = table.count + 1;
    // New pairs start on even tracks, 2, 4 and so on up to 14. The next start would be 16, which
    // leaves no room for a bent twin.
    if (t > lastPair + 1) {
        t = FindTrackByProgram(table, program, true);
        return t != 0 ? t : lastPair;
    }
    // A pair found again lies within count and leaves it alone. A new one takes two tracks: with
    // count 1, t is 2 and count becomes 3.
    if (table.count < t)
        table.count = t + 1;
    Open(table, t, name, program, false);
    Open(table, t + 1, name, program, true);
    return t;
}

} // namespace

// Leaves count, VoiceTrack and TrackProgram as they are; AllocateTracks sets those itself.
void ResetPlayTracks(PlayTrackTable& table)
{
    for (int t = 1; t <= MaxPlayTracks; ++t)
        table.PlayTracks[std::size_t(t)] = TPlayTrack{};
    table.BentTracks = 0;
}

int FindTrackForStave(const PlayTrackTable& table, const std::string& staveName, int program)
{
    const std::string name = Lower(staveName);
    for (int t = 2; t <= MaxPlayTracks; ++t) {
        const TPlayTrack& track = table.PlayTracks[std::size_t(t)];
        if (track.program == program && track.name == name)
            return t;
    }
    return 0;
}

int FindTrackByProgram(const PlayTrackTable& table, int program, bool unbentOnly)
{
    for (int t = 2; t <= MaxPlayTracks; ++t) {
        const TPlayTrack& track = table.PlayTracks[std::size_t(t)];
        if (track.program == program && !(unbentOnly && track.bent))
            return t;
    }
    return 0;
}

int AllocateTracks(const Score& score, PlayTrackTable& table, int from, int to, int temperament, const std::vector<bool>& twoTracks)
{
    if (temperament != tmEqual && temperament != tmQuarterTone)
        return table.count;
    table.count = 1;
    ResetPlayTracks(table);
    // Stave s owns slots 2s - 1 and 2s, so stave 3 has 5 and 6; slot 0 stays unused. A skipped
    // stave keeps 0 in both.
    table.VoiceTrack.assign(std::size_t(2 * score.NStaves + 1), 0);
    auto setSlot = [&](int slot, int track) {
        if (slot >= 1 && std::size_t(slot) < table.VoiceTrack.size())
            table.VoiceTrack[std::size_t(slot)] = std::uint8_t(track);
    };
    for (int s = from; s <= to; ++s) {
        if (!score.Staves[s])
            continue;
        const TStave& st = score.Stave(s);
        const std::string name = NameOf(score, s);
        if (temperament == tmQuarterTone) {
            const int t = QuarterTonePair(table, name, st.midiU);
            setSlot(2 * s - 1, t);
            setSlot(2 * s, t);
            continue;
        }
        // A twoTracks shorter than the stave range counts as false for the rest.
        const bool split = std::size_t(s - from) < twoTracks.size() && twoTracks[std::size_t(s - from)]
                           && st.midiU != st.midiD;
        const int up = EqualTrack(table, name, st.midiU);
        setSlot(2 * s - 1, up);
        setSlot(2 * s, split ? EqualTrack(table, name, st.midiD) : up);
    }
    for (int t = 2; t <= table.count; ++t)
        table.TrackProgram[std::size_t(t)] = std::uint8_t(std::max(0, table.PlayTracks[std::size_t(t)].program));
    return table.count;
}

// The key must not be negative: the remainder would be too, and -1 would land on track 1, the
// conductor's.
int PitchClassTrack(int key)
{
    return key % 12 + 2;
}

double TemperamentOffset(int pitchClass, int temperament)
{
    if (temperament < 0 || temperament > 6 || pitchClass < 0 || pitchClass > 11)
        return 0;
    const double value = TemperamentTable[temperament][pitchClass];
    if (temperament == tmBagpipe || temperament == tmDiatonicFold)
        return value / 200;
    // A ratio becomes cents, less the equal-tempered step: G at 3/2 is about 701.96 - 700 = 1.96
    // cents, an offset near 0.0098.
    return (1200 * std::log2(value) - 100 * pitchClass) / 200;
}

std::uint16_t TemperamentBend(int pitchClass, int temperament)
{
    const double bend = 8192 + std::nearbyint(TemperamentOffset(pitchClass, temperament) * 8192);
    // A bend has 14 bits, so an offset of 1.0, which gives 16384, is held to 16383. An offset of
    // -0.5 gives 4096.
    return std::uint16_t(std::clamp(bend, 0.0, 16383.0));
}
