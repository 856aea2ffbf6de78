#pragma once

// The octave signs of a stave as playback hears them: an 8va, 8vb or 15ma
// row raises or lowers the notes after it by an octave (two for 15ma) up to
// the end of the dashed line that follows it, or across the sign alone when
// no line follows. The performance builder plays the notes so, and the ABC
// export writes them where they sound, through this one reading.

#include "model/records.h"
#include "model/sets.h"

#include <vector>

namespace playback {

// For each object 1..ObjectCount (model/records.h) of the stave, the
// semitones the octave sign in force moves a note there: 12, -12, 24 or 0;
// [0] is 0. With signs, the signs and the lines that carry them on are
// marked there.
std::vector<int> OctaveSignShifts(const TStave& stave, ByteSet* signs = nullptr);

} // namespace playback
