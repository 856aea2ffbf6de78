#pragma once

// What lies under the pointer: the stave of the page shown around a point,
// and the object whose hit rectangle holds it, with the handle that was hit.
// The first object that holds the point wins (staves in page order, objects
// in index order); handles of lines and hairpins are looked for only when no
// object body holds the point. Positions are page-image pixels.

#include "model/geometry_utils.h"
#include "model/object_kinds.h"

#include <cstdint>

struct Score;

// Which handle of the focus object was grabbed: the object itself (a line's,
// curve's or hairpin's start), a line's middle or the hairpin jaw end at
// y + high, a line's end, the jaw end at y - high or the end of a text's
// melisma line.
enum TGrabbedPart : std::uint8_t { gpObject = 0, gpMiddle = 1, gpEnd = 2 };
extern std::uint8_t GrabbedPart;

// The header and footer editing modes.
constexpr bool IsHeaderFooterMode(int mode) { return mode == 20 || mode == 21; }

// The left and top edges belong to the rectangle, the right and bottom edges
// do not.
bool PtInRect(const Rect& rect, const Point& point);

// Whether the point lies within the stave's lines' band: minx..maxx across,
// sy -/+ 16 (10 on a small stave). False for no such stave.
bool PointOnStave(const Score& score, int stave, const Point& point);
// The first stave of the page under the point; -1 for none.
int StaveAtPoint(Score& score, int page, const Point& point);

// An object's hit rectangles in the edit mode (header and footer texts
// count only in their own mode), normalised. The second is a text's melisma
// handle.
ObjectHitRects HitRectsOf(Score& score, int stave, int object, int mode);

struct ObjectHit {
    bool found = false;
    int stave = -1;
    int object = -1;
    std::uint8_t part = gpObject;
};
// The object of the page's normal staves under the point (small staves are
// skipped).
ObjectHit ObjectAtPoint(Score& score, int page, const Point& point, int mode);
