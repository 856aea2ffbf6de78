#pragma once

// The performance builder: turns a range of staves of the open score into a
// timed performance. The playback dialog plays and saves it as a MIDI file;
// page layout asks for the timing only (neatening a system, the upbeat
// test) and reads the x-to-time map the build leaves (PlayXtoTMap,
// playback/timed_events.h):
//
//     if (BuildPerformance(PerformanceOptions::Neatening(top, bottom, proximity)))
//         for (int r = 1; r <= PlayXtoTCount(); ++r)
//             use(PlayXtoTMap[r].key % SystemKeyStep, PlayXtoTMap[r].time);
//
// The build works on private copies of the staves it touches (see
// playback/working_staves.h): the score is the same, byte for byte, after
// every build, whatever its result.
//
// A build with a file writes the performance as a Standard MIDI file
// (format 1, 96 ticks a crotchet; playback/midi_events.h): the conductor
// track with the tempo and the first key and time signatures, one track
// per instrument (playback/tracks.h), repeats played as written. The file
// replaces the named one whole, or not at all.

#include "model/score.h"

#include <cstdint>
#include <string>

// The builder's arguments, in the order the callers have always passed
// them.
struct PerformanceOptions {
    std::string fileName;            // the MIDI file to write
    bool saveMode = false;           // saving a file: events shifted by the upbeat offset
    std::int32_t tempo = 0;          // > 0 fixed; else the marks scaled by -tempo / 120
    std::uint8_t volume = 0;         // accepted, not used
    std::uint8_t patch = 0;          // program of a non-equal temperament's voice; 0 from the staves
    int sound = 0;                   // program of a track whose staves name none (the frame's Sound setting)
    std::uint16_t firstStave = 1;
    std::uint16_t lastStave = 1;
    std::uint8_t extent = 0;         // 0 one stave, 1 braced staves, 2 system, 3 page, 4 whole piece
    bool continueToEnd = false;      // carry on from the range to the end of the score
    bool repeats = false;
    bool graceNotes = false;         // small notes and acciaccaturas sound
    std::int32_t proximity = 0;      // notes closer than this in x sound together
    bool timingOnly = false;         // build the timing, write no file
    bool openingBarFills = true;     // with timingOnly, a stave's stretch before its first bar line lasts a bar
    bool quiet = false;              // no warnings
    bool countRests = false;         // rests count as something to play
    bool multiRestsAsOneBar = false;
    bool flatAccents = false;        // no downbeat emphasis

    // Page layout's timings of one system (staves first..last), quiet and
    // without a file. Neatening: in save mode, grace notes included,
    // multi-bar rests as one bar.
    static PerformanceOptions Neatening(int firstStave, int lastStave, int proximity);
    // The upbeat test: multi-bar rests counting their bars.
    static PerformanceOptions UpbeatTest(int firstStave, int lastStave, int proximity, bool graceNotes);
    // Save MIDI of the whole score, quiet, tempo marks as written.
    static PerformanceOptions WholeScore(const Score& score, const std::string& fileName, bool repeats);
};

// Builds the performance. False when there is nothing to play, when the
// repeat structure is refused (its error has been shown), when no timed
// event or nothing to sound results, or when the file could not be written
// (the reason has been shown).
bool BuildPerformance(Score& score, const EditSession& session, const PerformanceOptions& options);
