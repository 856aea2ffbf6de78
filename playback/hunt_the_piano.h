#pragma once

#include "model/score.h"

// "Hunt the Piano": a keyboard (or harp) part is a pair of staves joined by
// a brace. Given the pair of the first system, each later system is scored
// for the pair most likely to continue it (a brace already there, clefs
// that continue the previous pair's, few small texts such as lyrics below
// the upper stave), and the winner is braced with its bar lines drawn
// through; the other staves of the system lose their braces.

enum HuntResult {
    hrDone = 0,
    hrNoBraceInFirstSystem = 1,
    hrOneSystem = 2,
    hrTrackLost = 3,   // a system of one stave ended the walk
};

// Walks the systems of staves first..last (the callers pass the whole
// score). The flags of the systems done before a lost track stay set.
int HuntThePiano(Score& score, int first, int last);
