#pragma once

// The small stave queries and edits that the performance builder makes on
// its working copies of the staves: chords that mix voices, the stems of
// rests inside chords and of stemless notes, whole-bar rests, and the time
// signature in force where a stave starts.

#include "model/part_links.h"
#include "model/score.h"

#include <cstdint>
#include <string>
#include <vector>

namespace playback {

// The stave when n names an allocated stave of the score, else nullptr.
TStave* StaveOrNull(Score& score, int n);
const TStave* StaveOrNull(const Score& score, int n);
// Objects 1..ObjectCount (model/records.h) are in use.

// A rest of the score's whole-bar-rest value without dots.
bool IsFullBarRest(const Score& score, const TNoteData& note);
// A symbol row of the multi-bar rest glyph.
bool IsMultiRestObject(const TScoreObject& object);

// The queries below read packed staves: packing orders objects by x, moved
// left by at most 20 units for a few kinds, so the objects that share an x
// lie within a short run of indexes around any one of them.

// The indexes around object i that can hold objects at its x.
struct IndexRun {
    int first = 1;
    int last = 0;
};
IndexRun SameXRun(const TStave& stave, int i);

// 2 when some chord of the stave (the notes at one x) mixes rests,
// stem-up notes and stem-down notes; 1 when the stave has notes and no such
// mix; 0 when it has none. Without withSmall only normal-size notes start
// a chord's examination.
int StaveChordsMixed(const Score& score, int stave, bool withSmall);
// A rest that shares its x with a note takes the stem side away from the
// note (and a breve or semibreve there the other side); a lone rest goes by
// its pitch.
void OrientRestsInChords(Score& score, int stave);
// Stemless notes (stem byte 2) take a voice: down when lowest at their x,
// else up when highest, else by their pitch.
void ResolveAutoVoices(Score& score, int first, int last);
// The Notes at the x of object i (normal size unless withSmall) include a
// stem-up and a stem-down one.
bool BothVoicesAt(const TStave& stave, int i, bool withSmall);

// The time signature in force where each stave starts, before its own
// objects: the last one of its part in earlier systems, nearest first (the
// part links of the whole score, found as this is made and left out of the
// staves), else the last one of the nearest stave above its system with
// its name and brace flag, else of any stave above its system; 0 when none.
// Each stave's answer is found once; the staves' structure and signatures
// must stay as they are while it is used.
class StaveStartSignatures {
public:
    explicit StaveStartSignatures(const Score& score);
    std::uint32_t Before(int stave);

private:
    // The last time signature of the stave; 0 when it has none.
    std::uint32_t Last(int stave);
    std::uint32_t Find(int stave);

    const Score& score_;
    PartStaveLinks links_;
    std::vector<std::int64_t> before_;
    std::vector<std::int64_t> last_;
};

// The same for one stave, the part links found for it alone.
std::uint32_t TimeSigBeforeStave(const Score& score, int stave);

} // namespace playback
