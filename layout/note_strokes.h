#pragma once

// The strokes drawn with notes beside their glyphs, worked out for the
// drawing target: a note's stem, its ledger lines and the slash of an
// acciaccatura; a rest's ledger line; the stems and beam segments of a beam
// group.
//
// Print draws at three times the screen's scale, so its strokes land on
// thirds of a page pixel: a print stem stands a third or two right of the
// screen's, and a print beam reaches a third of a pixel further right. On a
// small stave a stem's ends move 5/8 of the way to the centre line, as its
// head does. A beam segment joins two neighbours on each level they share;
// a note with more beams than its neighbours carries the rest as stubs a
// head wide, pointing at the neighbour with more beams (or more dots), away
// from a neighbour that has single beams.
//
// Everything here reads the laid-out notes; nothing is drawn or stored.

#include "layout/beam_geometry.h"
#include "model/chord_layout.h"
#include "model/records.h"
#include "model/score.h"

#include <array>
#include <vector>

// A straight stroke between two page points, with the pen width drawing
// gives it (-1: the thinnest line of the target). A fine stroke (print)
// lands on fractions of a pixel; a coarse one (screen) on whole pixels.
struct TStroke {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double width = -1;
    bool fine = false;
};

// The stem of a laid-out note, to its stem end or (toBeamPoint) to its beam
// point; false for the note sizes that draw none.
bool PlaceStem(const TNoteData& note, bool toBeamPoint, bool smallStave, LayoutTarget target, TStroke& stem);

// Half-width of the ledger lines of a note.
int LedgerHalfWidth(const TNoteData& note, bool smallStave);

// Ledger lines at `count` stave positions from `first`, `step` apart (2 up
// the stave, -2 down), each halfWidth either side of the head's x.
struct TLedgerLines {
    int first = 0;
    int step = 2;
    int count = 0;
    int halfWidth = 0;
    int Position(int i) const { return first + i * step; }
};
// Those of a note at its stave position: from the first line above or below
// the stave out to the note's own.
TLedgerLines PlaceLedgerLines(const TNoteData& note, bool smallStave);
// The stave position of the ledger line a breve, semibreve or minim rest
// stands on (or hangs from) outside the stave; false when it needs none.
bool RestLedgerPosition(const TNoteData& rest, int& position);

// The slash through the stem of an acciaccatura that begins its beam group
// (or stands alone); false for any other note.
bool PlaceGraceSlash(const TNoteData& note, TStroke& slash);

// A beam segment: the corners of its band in page pixels, clockwise from
// the top left. Fine: print, on fractions of a pixel.
struct TBeamSegment {
    std::array<double, 4> x{};
    std::array<double, 4> y{};
    bool fine = false;
};

// Everything drawn of a laid-out beam group but the heads: each member's
// stem from its head to the beam, then the segments that join neighbours
// level by level, then each member's stubs.
struct TBeamStrokes {
    std::vector<TStroke> stems;
    std::vector<TBeamSegment> segments;
};
TBeamStrokes PlaceBeamStrokes(const Score& score, const TBeamGroupGeometry& group, LayoutTarget target);
