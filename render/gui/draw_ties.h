#pragma once

// Ties between notes of the same pitch, drawn by the right-hand note as a
// three-point spline, and the half ties across a system break, as
// layout/tie_geometry.h lays them out.

#include "layout/tie_geometry.h"
#include "model/colours.h"
#include "model/records.h"

#include <cstdint>

class DrawSurface;
struct Score;

// bits: the note's tie flags (bit 0 dotted, bit 7 invisible).
void DrawTie(const Score& score, const DrawSurface& surface, int stave, const TTiePoints& points, Colour colour,
             bool flat, std::uint8_t bits, bool direct);
// One half of a tie across the system break, on stave `stave`.
void DrawHalfTie(const Score& score, const DrawSurface& surface, int stave, const TTieGeometry& tie, Colour colour);

// A free-ended curve spline (DrawSplineCurve, PrintSplineCurve) through the
// points (page coordinates) on a surface.
void DrawTieSpline(const DrawSurface& surface, const TTiePoints& points, int thickness, bool flat, bool dotted,
                   bool direct, Colour colour);

// Installs the tie drawing into the note drawer.
void InstallTieDrawing();
