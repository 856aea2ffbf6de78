#pragma once

// The styled straight line used wherever a line needs a colour, width, dash,
// wave, gap or XOR mode, and the angled line of line-end decorations.

#include "model/colours.h"
#include "render/gui/canvas.h"

#include <cstdint>

// Line styles of DrawStyledLine.
enum TLineStyle : int {
    lsSolid = 0,
    lsDashed = 1,
    lsWavy = 2,
    lsGapped = 3,
    lsThick = 5,   // parallel one-pixel lines
};

struct TXorLine {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
// The ends of the last line drawn in XOR mode.
extern TXorLine LastXorLine;

// A line from (x1, y1) to (x2, y2) on the canvas. xorMode draws with a
// not-XOR pen (a second identical call removes it). thick (width > 2, level
// or upright lines only) draws parallel one-pixel lines. A zero-length line
// draws nothing. Styles 1, 2, 3 use param1 (gap) and param2 (dash length or
// wavelength).
void DrawStyledLine(Canvas& canvas, int x1, int y1, bool thick, bool xorMode, Colour colour,
                    int style, int param1, int param2, int width, int y2, int x2);

// A solid line of `length` from (x, y) at `angle` hundredths of a degree
// (positive angles point down the page).
void DrawAngledLine(Canvas& canvas, int x, int y, bool xorMode, Colour colour, int width, int angle,
                    int length);
// The same through DrawLine on a surface (page coordinates).
class DrawSurface;
void DrawAngledPageLine(const DrawSurface& surface, int x, int y, int length, bool direct, Colour colour, int width,
                        int angle);
