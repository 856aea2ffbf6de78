#pragma once

// The geometry of tremolos. A stem tremolo is a few short strokes across one
// note's stem: on a whole note above or below its head, on a minim or
// crotchet a step in from the stem end, on a flagged note past its flag, and
// on a beamed note past its beams, slanted as the beam rises. A two-note
// tremolo is bars between the stems (or heads) of two notes, drawn by the
// second one: parallel to the line between the two ends, pulled in from
// both notes, and for quavers and shorter fewer by the beams the notes
// already have.
//
// Both come as a run of equal strokes, each a step below the one before;
// the drawing turns them into pixels. Everything here reads the score and
// the chord and beam layout of the target; nothing is stored in the notes.

#include "model/chord_layout.h"
#include "model/records.h"
#include "model/score.h"

// `count` strokes `thickness` thick: the first from `from` to `to`, each
// next one `step` pixels lower (higher when negative).
struct TTremoloStrokes {
    int count = 0;
    int thickness = 0;
    TPoint32 from{};
    TPoint32 to{};
    int step = 0;

    // The ends of stroke i.
    TPoint32 From(int i) const { return TPoint32{from.x, from.y + i * step}; }
    TPoint32 To(int i) const { return TPoint32{to.x, to.y + i * step}; }
};

// The bars of a two-note tremolo. Between minims and crotchets the two
// stems are drawn with them (they have no beam to end at); `partner` is the
// first note of the pair.
struct TTremoloBars {
    bool present = false;
    bool withStems = false;
    int partnerStave = 0;
    int partnerIndex = 0;
    TTremoloStrokes strokes;
};

// The strokes across the stem of note `index` (strem set) for the target;
// none when it has no stem tremolo or its beam could not be laid out.
TTremoloStrokes ComputeStemTremolo(const Score& score, int stave, int index, LayoutTarget target);

// The bars of the two-note tremolo that note `index` (btrem set) ends;
// not present when it ends none.
TTremoloBars ComputeTremoloBars(const Score& score, int stave, int index, LayoutTarget target);

// The slope of stem tremolo strokes of a beamed note towards its partner:
// side 1 the beam-back partner, side 0 the beam-on partner, as laid out for
// the target. Steeper than the beam, and never falling.
double TremoloSlope(const Score& score, LayoutTarget target, int stave, int index, int side);
