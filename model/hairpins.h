#pragma once

// Giving the hairpins of a stave one shape.

#include "model/records.h"

// Every hairpin of the stave opens to |mouth| / 2 (towards zero); with
// sameVertical, the hairpins above the stave's middle line all take the
// mean y of those above, the others the mean y of those at or below it.
// Answers the number of hairpins on the stave.
int AlignHairpins(TStave& stave, int mouth, bool sameVertical);
