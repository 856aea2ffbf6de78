#pragma once

// Stem ends and free beam points are cached as absolute y values. After a
// stave has been moved or edited they can end up far from both the stave and
// their note; such points are dropped so that drawing computes them afresh.

#include "model/score.h"

#include <cstdint>

// v is set, more than 15 pixels from the stave's y and more than 31 from the
// note's y.
bool IsFarPoint(std::int32_t staveY, std::int32_t noteY, std::int32_t v);

// Clears the far free beam points (fbx, fby) and stem end points of the
// stave's notes (rests have none) and recomputes the stave's extents when
// anything was cleared. Returns the number of points cleared.
int ClearFarStemPointsOf(const Score& score, TStave& stave);
int ClearFarStemPoints(Score& score, int n);
