#pragma once

// MIDI events of a performance: the timed events of a build turned into
// note ons and offs, signatures, tempo and program changes on tracks, with
// repeats played as written, and the file made from them.

#include "model/records.h"
#include "model/score.h"
#include "playback/timed_events.h"
#include "playback/tracks.h"

#include <cstdint>
#include <string>
#include <vector>

enum TMidiEventKind : std::uint8_t {
    mkNoteOff = 1,
    mkKeySig = 2,
    mkTimeSig = 3,
    mkProgram = 4,
    mkNoteOn = 5,
    mkTempo = 6,
    mkAllSoundOff = 7,
};

struct TMidiEvent {
    double time = 0;             // crotchets from the start
    std::int32_t track = 0;      // 1 the conductor track
    std::uint8_t kind = 0;       // TMidiEventKind; at one time and track the kinds sort in this order
    std::uint8_t value = 0;      // key; sharps (+) or flats (-); numerator; program
    std::uint8_t value2 = 0;     // note: the quarter-tone flag; time signature: the denominator
    std::uint8_t velocity = 0;   // note on
    std::int32_t tempo = 0;      // beats per minute
    std::uint32_t order = 0;     // the order the conversion made it in, which breaks ties in its sort
};

// How many notes a tremolo of the given bars plays in the note's length;
// below 1 it plays nothing.
int TremoloNoteCount(const TPlayNote& note, int bars);

struct MidiConversion {
    bool repeats = false;       // play repeats: the timed events are sorted by position
    bool flatAccents = false;   // every note at 90 %, downbeats too
    double tempoScale = 1.0;    // applied to the tempo marks
    int temperament = tmEqual;
};

// Converts the timed events of the build (PlayEvents) into MIDI events
// sorted by time, then track, then kind, ends them with one all-sound-off
// half a crotchet after the last and moves the notes of a temperament to
// their tracks. Empty when nothing sounds and no signature or tempo is met.
// Repeats may neutralise the volta markers of the timed events.
std::vector<TMidiEvent> ConvertPlayEvents(const Score& score, const MidiConversion& conversion,
                                          const PlayTrackTable& tracks);

struct MidiFileSettings {
    std::int32_t startingTempo = 120;   // before scaling
    double tempoScale = 1.0;
    bool fixedTempo = false;            // tempo events are not written
    int temperament = tmEqual;
    double startOffset = 0;             // added to the time of every event
};

// The bytes of the Standard MIDI file (format 1, 96 ticks a crotchet) of
// the events, one chunk per track 1..count.
std::string PerformanceFileBytes(const std::vector<TMidiEvent>& events, const PlayTrackTable& tracks,
                                 const MidiFileSettings& settings);
