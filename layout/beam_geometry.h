#pragma once

// The geometry of beam groups. A beam group is a chain of notes joined by
// their beam links (possibly crossing to the stave above or below). Its
// beam is one straight line that every stem reaches: the line runs from the
// first to the last stem end at half their slope (at most 0.4), or level
// when the group is flat; it is then pushed away from the heads until the
// shortest stem keeps its minimum length clear of its own beams. A group
// with stems both ways takes the average of where each stem would end. Each
// note's beams occupy a range of levels chained from its neighbour's, so
// that shared beams line up. The beam point is where the note's stem meets
// the line; the tail point is the outside of its outermost beam, where tail
// marks and ties attach.
//
// Everything here reads the score and the chord layout of the drawing
// target; nothing is stored in the notes.

#include "model/chord_layout.h"
#include "model/records.h"
#include "model/score.h"

#include <vector>

// Beams of a note: 1 for a quaver ... 4 for a hemidemisemiquaver, else 0.
int BeamCount(const TNoteData& note);
// The beams a tremolo counts as the note's own: BeamCount beyond a quaver,
// else 1.
int TremoloBeamCount(const TNoteData& note);

// The beam line y = slope * x + intercept.
struct TBeamLine {
    double slope = 0;
    double intercept = 0;
    double Y(double x) const { return slope * x + intercept; }
    int RoundY(double x) const;
};
double ClampBeamSlope(double s);

// Beam thickness and gap by [small stave][small notes].
int BeamThicknessOf(bool smallStave, bool smallNotes);
int BeamGapOf(bool smallStave, bool smallNotes);

// One note of a laid-out group. n is the note with its chord layout and its
// beam points filled in and its stem direction resolved.
struct TBeamMember {
    int stave = 0;
    int index = 0;
    int x = 0;
    TNoteData n{};
    bool up = true;
    int beams = 0;
    TPoint32 start{};    // stem start and end, scaled on a small stave
    TPoint32 end{};
    int lo = 0;          // beam levels the note's beams occupy
    int hi = 0;
};

struct TBeamGroupGeometry {
    std::vector<TBeamMember> notes;   // by their own x
    TBeamLine line;
    int t = 4;                        // beam thickness
    int g = 2;                        // gap between beams
    bool smallNotes = false;
    bool smallStave = false;          // of the stave the group was asked from
};

// Lays out the group of note `index` of `stave` for the target; false (and
// nothing in out) when the note is not beamed, its links lead nowhere or
// the chain ends in a crotchet or longer.
bool ComputeBeamGroup(const Score& score, int stave, int index, LayoutTarget target, TBeamGroupGeometry& out);

// The beam point and tail point of one beamed note, from its kept group
// (layout/stave_geometry.h); both (0, 0) when the note is in no group.
void BeamPointsOf(const Score& score, int stave, int index, LayoutTarget target, TPoint32& beamPoint, TPoint32& tail);

// A copy of a note with its chord layout and beam points for the target in
// its layout cache fields.
TNoteData NoteWithGeometry(const Score& score, int stave, int index, LayoutTarget target);
