#pragma once

#include "model/score.h"

// "Hunt the Piano": a keyboard (or harp) part is a pair of staves joined by
// a brace. Given the pairs of the first system (one for a piano, two for
// the Primo and Secondo of a duet), each later system is scored, part by
// part from the top, for the pair most likely to continue it (a brace
// already there, clefs that continue the part's previous pair, few small
// texts such as lyrics below the upper stave) among the staves below the
// pair the part above took; each winner is braced with its bar lines drawn
// through, and the other staves of the system lose their braces.

enum HuntResult {
    hrDone = 0,
    hrNoBraceInFirstSystem = 1,
    hrOneSystem = 2,
    hrTrackLost = 3,   // a system of one stave ended the walk
};

// Walks the systems of staves first..last (the callers pass the whole
// score). The flags of the systems done before a lost track stay set.
int HuntThePiano(Score& score, int first, int last);
