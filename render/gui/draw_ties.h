#pragma once

// Ties between notes of the same pitch, drawn by the right-hand note as a
// three-point spline, and the half ties across a system break.

#include "model/chord_layout.h"
#include "model/colours.h"
#include "model/records.h"

#include <array>
#include <cstdint>

class DrawSurface;

using TTiePoints = std::array<TPoint32, 3>;   // start, middle, end

// Packs a tie for TieEndPoints: left index, right index, above, flat.
constexpr std::uint32_t PackTie(int left, int right, bool above, bool flat)
{
    return std::uint32_t(left & 0xFF) | std::uint32_t(right & 0xFF) << 8 | std::uint32_t(above ? 1 : 0) << 16
           | std::uint32_t(flat ? 1 : 0) << 24;
}

bool IsStemless(const TNoteData& note);

// The raw end points of a tie as laid out for the target; headTie tells
// whether it attaches at the heads.
void TieAnchors(LayoutTarget target, int stave, std::uint32_t packed, bool& headTie, TPoint32& end,
                TPoint32& start);
// The page points of a tie; returns whether it is drawn flat.
bool TieEndPoints(LayoutTarget target, int stave, std::uint32_t packed, TTiePoints& points);
// d: +1 for a tie below, -1 above.
std::int32_t TieMiddleY(int stave, TPoint32 start, TPoint32 end, bool flat, int d);
std::int32_t NudgeOffStaveLine(int stave, std::int32_t y, int d);
std::int32_t TieMiddleCorrection(const TTiePoints& points, int mode);

// bits: the note's tie flags (bit 0 dotted, bit 7 invisible).
void DrawTie(const DrawSurface& surface, int stave, const TTiePoints& points, Colour colour, bool flat,
             std::uint8_t bits, bool direct);
// fromStart 1: from the stave's start to the note; 0: from the note to the
// stave's end.
void DrawTieAcrossSystems(const DrawSurface& surface, int stave, int index, bool fromStart, Colour colour,
                          bool above);

// A free-ended curve spline (DrawSplineCurve, PrintSplineCurve) through the
// points (page coordinates) on a surface.
void DrawTieSpline(const DrawSurface& surface, const TTiePoints& points, int thickness, bool flat, bool dotted,
                   bool direct, Colour colour);

// Installs the tie drawing into the note drawer.
void InstallTieDrawing();
