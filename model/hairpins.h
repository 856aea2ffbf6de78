#pragma once

// Giving the hairpins of a stave one shape, and the two pieces of a hairpin
// that goes on over a system break.

#include "model/records.h"
#include "model/score.h"

// Every hairpin of the stave opens to |mouth| / 2 (towards zero); with
// sameVertical, the hairpins above the stave's middle line all take the
// mean y of those above, the others the mean y of those at or below it. A
// piece that goes on from or into another system keeps its opening at the
// break in proportion to its mouth. Answers the number of hairpins on the
// stave.
int AlignHairpins(TStave& stave, int mouth, bool sameVertical);

// A hairpin drawn over a system break is two pieces (window/drawn_objects.h):
// one that ends at its stave's right end and one on the stave in its place
// in the next system, before that stave's first note, of the same
// direction; at the break both have one opening, kept as the opening at the
// point end (hopen) of the piece whose point end lies there (the second
// piece of a crescendo, the first of a diminuendo). Two hairpins that meet
// at a break with the second starting from a point are two hairpins.
struct HairpinPiece {
    int stave = 0;   // 0: none
    int index = 0;
    bool operator==(const HairpinPiece&) const = default;
};
// The piece the hairpin at (stave, index) goes on with in the next system.
HairpinPiece HairpinGoesOnIn(const Score& score, int stave, int index);
// The piece in the system before that goes on with the hairpin at (stave,
// index).
HairpinPiece HairpinGoesOnFrom(const Score& score, int stave, int index);
