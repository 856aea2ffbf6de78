#pragma once

// Where the parts of a note are drawn: its head, its flag and its
// articulations, as glyphs of the music font at page points.
//
// A head sits at the note's laid-out x and y; on a small stave it moves 5/8
// of the way to the centre line, and a head pushed to the wrong side of the
// stem moves with the narrower stem. A flag hangs from the stem end; on a
// stem shorter than three and a half gaps it is drawn shortened and moved
// along. Head-side marks (staccato, bar, accent, marcato) go outside the
// head away from the stem, tail marks beyond the stem end or the outside of
// the beams; a mark that would sit on a stave line moves into the space, an
// accent or marcato keeps outside the stave, and with a staccato as well the
// emphasis moves further out.
//
// Everything here reads the score and the chord and beam layout of the
// target; nothing is stored in the notes.

#include "model/chord_layout.h"
#include "model/records.h"
#include "model/score.h"

#include <cstdint>

// A glyph of the music font and the point it is drawn at.
struct TGlyphPlace {
    std::uint8_t glyph = NoSymbol;
    TPoint32 at{};
    bool Present() const { return glyph != NoSymbol; }
};

// A flag, drawn at `stretch` of its height.
struct TFlagPlace {
    std::uint8_t glyph = NoSymbol;
    TPoint32 at{};
    double stretch = 1.0;
    bool Present() const { return glyph != NoSymbol; }
};

// A note's marks, drawn staccato first.
struct TArticulationPlaces {
    TGlyphPlace staccato;
    TGlyphPlace emphasis;
};

struct TNotePlacement {
    TPoint32 head{};
    TFlagPlace flag;
    TArticulationPlaces articulations;
};

// The point the head of a laid-out note is drawn at: x the note's own x, y
// its head's y from its position, on a stave whose centre line is staveY.
TPoint32 PlaceHead(const TNoteData& note, int x, int y, int staveY, bool smallStave);

// The flag of a laid-out note whose stem ends at stemEnd; no glyph for a
// note that has no flag of its own (crotchets and longer, stemless or
// beamed notes).
TFlagPlace PlaceFlag(const TNoteData& note, TPoint32 stemEnd, int staveY, bool smallStave, LayoutTarget target);

// The marks of a laid-out note whose head is at (x, y), on a stave whose
// centre line is staveY and whose line gap is `gap`. Tail marks go at the
// note's free beam point (fbx, fby) when it has one, else at its stem end.
TArticulationPlaces PlaceArticulations(const TNoteData& note, int x, int y, int gap, int staveY);

// All of them for note `index` of stave s as laid out for the target, tail
// marks of a beamed note at the outside of its beams.
TNotePlacement ComputeNotePlacement(const Score& score, int stave, int index, LayoutTarget target);
