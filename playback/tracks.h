#pragma once

// Tracks, channels and temperaments of a performance.
//
// A performance is a format 1 MIDI file with one conductor track (track 1:
// tempo and the first key and time signatures) and up to fifteen
// instrument tracks (2..16). Each stave voice is given a track: staves of
// the same name and instrument share one, so a part carries on from system
// to system on its own track. A temperament other than equal temperament
// gives each of the twelve pitch classes a track of its own (2 for C .. 13
// for B), retuned with a fixed pitch bend; quarter tones are made by pairs
// of tracks whose second is bent up by 50 cents.

#include "model/score.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum TTemperament : std::uint8_t {
    tmEqual = 0,
    tmPythagorean = 1,
    tmJust = 2,
    tmMeantone = 3,
    tmBagpipe = 4,
    tmQuarterTone = 5,   // decided by each build, never stored in the score
    tmDiatonicFold = 6,
};

constexpr int MaxPlayTracks = 16;

struct TPlayTrack {
    std::string name;           // the stave name that opened the track
    std::int32_t program = -1;  // -1 unset
    bool bent = false;          // the bent twin of a quarter-tone pair
};

// The tracks of one build.
struct PlayTrackTable {
    std::array<TPlayTrack, MaxPlayTracks + 1> PlayTracks{};       // 1..16
    std::vector<std::uint8_t> VoiceTrack;                         // by voice slot; 0 no track
    std::array<std::uint8_t, MaxPlayTracks + 1> TrackProgram{};   // 1..128 a program, above silent
    std::uint32_t BentTracks = 0;                                 // bit t: track t is bent +50 cents
    int count = 1;                                                // tracks in use, the conductor's included

    bool Bent(int track) const { return track >= 0 && track < 32 && ((BentTracks >> track) & 1); }
    int TrackOfSlot(int slot) const
    {
        return slot >= 0 && std::size_t(slot) < VoiceTrack.size() ? VoiceTrack[std::size_t(slot)] : 0;
    }
};

// Tracks 1..16 with no name, no program, not bent.
void ResetPlayTracks(PlayTrackTable& table);

// The first track 2..16 opened by a stave of this name (compared in lower
// case) with this program; 0 when none.
int FindTrackForStave(const PlayTrackTable& table, const std::string& staveName, int program);
// The first track 2..16 with this program; with unbentOnly, bent twins are
// passed over. 0 when none.
int FindTrackByProgram(const PlayTrackTable& table, int program, bool unbentOnly = false);

// Gives the voices of staves from..to their tracks and the tracks their
// programs, for equal temperament and quarter-tone mode; any other
// temperament uses the pitch-class tracks and leaves the table alone.
// twoTracks[s - from]: stave s plays its two voices on two tracks when
// their instruments differ. Returns the track count.
//
// When the fifteen instrument tracks (seven quarter-tone pairs) are all
// taken, a further instrument joins the first track that plays its
// program, else the last instrument track (pair): never the conductor
// track, and never no track at all.
int AllocateTracks(const Score& score, PlayTrackTable& table, int from, int to, int temperament, const std::vector<bool>& twoTracks);

// The track a pitch-class temperament plays the key on: C 2 .. B 13.
int PitchClassTrack(int key);

// The pitch class's offset from equal temperament in units of 200 cents
// (the standard bend range of two semitones is 1.0).
double TemperamentOffset(int pitchClass, int temperament);

// The bend that tunes the pitch class: 8192 + offset x 8192, nearest.
std::uint16_t TemperamentBend(int pitchClass, int temperament);
