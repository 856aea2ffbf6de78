#pragma once

// Octave signs (8va, 8vb and 15ma) in playback: which notes each one moves
// and by how much. A sign acts from where it stands in the stave's object
// order to the right end of the line that follows it (a line whose left
// end lies within the sign's width and 20 units after it, level or nearly
// so, drawn either way), or over its own width when no line follows. A
// line that runs on into the next system carries a sign of its own there
// (window/drawn_objects.h). The performance builder and the ABC export read
// the shifts here, so that they agree.

#include "model/records.h"
#include "model/sets.h"

#include <cstdint>
#include <vector>

// +12 for 8va, -12 for 8vb, +24 for 15ma; 0 for any other symbol code.
int OctaveSignSemitones(std::uint8_t code);

// The octave sign whose line would begin at x: the last one in object
// order whose reach holds x; 0 when none.
int OctaveSignBefore(const TStave& stave, int x);

// The shift, in semitones, that each object of the stave plays with,
// indexed by object (entry 0 unused). With signs, the octave signs and the
// lines that carry them on are marked there.
std::vector<int> OctaveShifts(const TStave& stave, ByteSet* signs = nullptr);
