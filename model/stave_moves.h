#pragma once

// Vertical moves of staves with everything on them. A stave's objects carry
// absolute page-image y values (notes also cache the y of their stem and
// beam points), so moving a stave means moving all of them.

#include "model/score.h"

#include <cstdint>

// Adds dy to the object's y; for a note that is not a rest also to every
// cached stem and beam point y that is set (0 means "not computed").
void MoveObjectBy(TScoreObject& object, std::int32_t dy);

// Moves sy (and miny/maxy when withExtents is set) and objects 1..nobj.
// A move by 0 changes nothing.
void MoveStaveRecordBy(TStave& stave, std::int32_t dy, bool withExtents);
void MoveStaveBy(Score& score, int n, std::int32_t dy);

// Moves the stave, extents included, so that its sy becomes y.
void SetStaveRecordY(TStave& stave, std::int32_t y);
void SetStaveY(Score& score, int n, std::int32_t y);

// Gives the stave left end x and moves its objects by the change, all but
// its texts (page, header, footer and full texts) and the objects marked
// Replicate, which keep their place; a note's cached head and limit x move
// with it.
void SetStaveLeftEnd(TStave& stave, int x);

inline bool Between(std::int32_t lo, std::int32_t x, std::int32_t hi)
{
    return lo <= x && x <= hi;
}
