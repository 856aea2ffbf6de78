#pragma once

// Checks of the score's systems as a whole: whether they all have the same
// number of staves and the same stave names, whether an object of the
// music lies off the ends of its stave, and the average height of the
// systems and gap between them. The reflow asks them before it moves bars
// between systems; its dialog shows the averages.

#include "model/score.h"

// Every system met by a stave of a..b has n staves (true when a > b).
bool SystemsHaveSize(const Score& score, int a, int b, int n);

// The systems after that of stave s, up to stave b, have as many staves as
// the system of s.
bool LaterSystemsMatchSize(const Score& score, int s, int b);

// LaterSystemsMatchSize, and every stave after the system of s up to b
// bears the name of the stave at the same place in the system of s (case,
// blanks and tabs aside).
bool LaterSystemsMatchNames(const Score& score, int s, int b);

// Where FindObjectOffStave found its object.
enum TOffStaveSide : int { osNone = 0, osRight = 1, osLeft = 255 };

// The first clef, key or time signature, bar line, note or accidental of
// staves a..b, in stave then object order, lying left of its stave's left
// end (osLeft) or more than 2 pixels right of its right end (osRight).
// stave, index and type name it; with none, osNone and 0, 0 and Nothing.
int FindObjectOffStave(const Score& score, int a, int b, int& stave, int& index, int& type);

// The number of systems of the score. height: the mean lower extent of the
// systems' last staves less the mean upper extent of their first staves,
// each rounded; gap: the mean room between a system and the one before it
// on the same page, rounded, 0 when no system shares its page with the one
// before.
int AverageSystemExtents(const Score& score, int& height, int& gap);
