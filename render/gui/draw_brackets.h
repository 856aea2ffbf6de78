#pragma once

// What binds staves together at their left ends: the system line that closes
// a stave and joins it to the next stave of its system, the thick line and
// hooks of a bracket, and curly or square braces over runs of staves. Page
// coordinates on the surface each call is given; on a print surface
// everything goes at three times the scale, as the primitives do.

#include "model/colours.h"

#include <array>
#include <cstdint>

class DrawSurface;

// Positions of a stave's top and bottom lines, in spaces from the centre
// line, by line count 1..6 (entry 0 unused).
extern const std::array<std::int8_t, 7> StaveTopLines;
extern const std::array<std::int8_t, 7> StaveBottomLines;
// The braces' distance from the stave by size code (entry 0 is used).
extern const std::array<std::uint8_t, 3> BraceGapTable;

// y of a stave's top and bottom line.
int StaveTopLineY(const Score& score, int stave);
int StaveBottomLineY(const Score& score, int stave);

// The bracket's top hook on the first stave of a bracket, its bottom hook on
// the last.
void DrawBracketTop(const Score& score, const DrawSurface& surface, int stave, Colour colour);
void DrawBracketBottom(const Score& score, const DrawSurface& surface, int stave, Colour colour);
// The stave's own left line, the join down to the next stave and the
// bracket's thick line down to the next stave, as the flags ask.
void DrawSystemBarline(const Score& score, const DrawSurface& surface, int stave, Colour colour);
// The braces over the runs of `brace` staves between first and last.
void DrawStaveBrackets(const Score& score, const DrawSurface& surface, int first, int last, Colour colour);
// Everything at the left end of the stave's system, in InkColour.
void DrawSystemStart(const Score& score, const DrawSurface& surface, int stave);

// A brace from top to bottom with its right edge at x: three lines of width 2
// (square) or one-pixel rows of the curly profile; the screen's form.
void DrawSquareOrCurlyBrace(const DrawSurface& surface, int x, int top, int bottom, bool square, Colour colour);
// The same in print pixels on a print surface (black only).
void PrintSquareOrCurlyBrace(const DrawSurface& surface, int x, int top, int bottom, bool square, Colour colour);

// A rectangle's outline as four lines: top, right, bottom, left (clockwise,
// so that with direct each corner pixel is drawn once).
void DrawFrameLines(const DrawSurface& surface, int x1, int y1, int x2, int y2, int width, Colour colour, bool direct);

// Installs these routines as the page drawing's bracket, system-line and
// frame hooks, leaving its other hooks alone.
void InstallBracketDrawing();
