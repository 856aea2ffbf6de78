#pragma once

// What the play dialog plays: the range of the current stave it names and
// the builder's arguments for Play and for Save MIDI, from the score's
// settings. Kept apart from the dialog so it can be checked without one.

#include "playback/performance.h"

#include <cstdint>
#include <string>

struct PlayChoice {
    int range = 0;           // 0 one stave, 1 braced staves, 2 this system, 3 this page, 4 whole piece
    bool andOn = false;      // carry on from the range to the end of the score
    bool repeats = false;    // heard for this page and the whole piece only
    bool graceNotes = false;
    std::int32_t proximity = 0;
};

// The builder's arguments for the choice, around the current stave on the
// current page: Play (saveMode false, into fileName) or Save MIDI.
PerformanceOptions PlayOptions(const PlayChoice& choice, int curStave, std::uint16_t page,
                               const std::string& fileName, bool saveMode);

// Whether Save MIDI would hold the whole piece (else it asks first).
bool SavesWholePiece(const PlayChoice& choice);
