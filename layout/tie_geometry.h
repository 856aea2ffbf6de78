#pragma once

// The geometry of ties. A tie joins two notes of the same pitch and is
// drawn by the right-hand note as a spline through three points: its two
// ends and a middle that rises with the tie's length (less for a flat tie)
// and keeps off the stave lines. Its ends sit beside the heads, or, on the
// stem side of two notes with stems the same way, at the stem ends or the
// beams' tail points. A tie into or out of the next system is drawn as two
// halves, one in each system: from the note to its stave's end, and from
// past the clef and key signature to the continuing note.
//
// Everything here reads the score and the chord and beam layout of the
// target; nothing is stored in the notes.

#include "model/chord_layout.h"
#include "model/records.h"
#include "model/score.h"

#include <array>
#include <cstdint>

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
void TieAnchors(const Score& score, LayoutTarget target, int stave, std::uint32_t packed, bool& headTie, TPoint32& end,
                TPoint32& start);
// The page points of a tie; returns whether it is drawn flat.
bool TieEndPoints(const Score& score, LayoutTarget target, int stave, std::uint32_t packed, TTiePoints& points);
// d: +1 for a tie below, -1 above.
std::int32_t TieMiddleY(const Score& score, int stave, TPoint32 start, TPoint32 end, bool flat, int d);
std::int32_t NudgeOffStaveLine(const Score& score, int stave, std::int32_t y, int d);
std::int32_t TieMiddleCorrection(const TTiePoints& points, int mode);

// A tie as it is drawn.
struct TTieGeometry {
    bool present = false;
    bool flat = false;
    TTiePoints points{};
};

// The tie of note `index` back to its partner on the same stave (t_lf) for
// the target; not present when the note has none.
TTieGeometry ComputeTieBack(const Score& score, int stave, int index, LayoutTarget target);

// The half tie of note `index` across the system break: fromStart from the
// stave's start (past its clef and key signature) to the note, else from
// the note to the stave's end. above: the bend of the note's own tie; a half
// to the stave's end takes the bend of its continuation in the next system
// when there is one.
TTieGeometry ComputeHalfTie(const Score& score, int stave, int index, bool fromStart, bool above);

// The halves a drawing of note `index` draws for its ties across the system
// break: its own half of each, and the matching half on the neighbouring
// system's stave when that lies on the same page.
struct THalfTie {
    int stave = 0;
    int index = 0;
    TTieGeometry geometry;
};
struct THalfTies {
    std::array<THalfTie, 4> ties{};
    int count = 0;
};
THalfTies HalfTiesOf(const Score& score, int stave, int index);
