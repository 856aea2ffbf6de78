#pragma once

// Cutting objects at bar lines before the reflow moves whole bars between
// systems, and joining the pieces again afterwards.
//
// Every curve, line and hairpin that crosses a bar line of its system is
// cut there, so that each piece belongs to exactly one bar; ties across a
// bar line between notes of different pitches become curves first. Curves
// are cut on the spline through their own points, so a piece keeps the
// height the whole curve had at the bar line; a piece left with two points
// gets a middle point on the uncut curve so that it still bends the same
// way. Lines are cut in proportion, hairpins at the bar line. Numbers given
// to every curve, line and hairpin before the cut let the pieces that end
// up next to each other on one stave be joined again.

#include "layout/justify.h"
#include "model/object_queries.h"
#include "model/records.h"
#include "model/score.h"

#include <vector>

// Cuts the curves, lines and hairpins of staves first..last at the bar
// lines of their systems (the x list of each system's top stave) and packs
// every stave. Ties across a bar line become curves first.
void SplitObjectsAtBarlines(Score& score, const EditSession& session, int first, int last);

// On every stave of first..last: the pieces of lines and hairpins joined
// again, and curves across a bar line that run from note to note turned
// back into ties (the stave packed after). Returns the number of ties the
// last stave got back.
int RejoinSplitObjects(Score& score, const EditSession& session, int first, int last);

// One pass of cutting the stave's curves at the bar lines list[1..count]:
// points lying on a bar line or one pixel either side are first moved two
// pixels off it; then each pair of neighbouring points that a bar line
// separates gets two new points, one on the bar line ending the left piece
// and one just after it starting the right piece (only while the stave has
// room for both); every chain of two points gets a middle point on the
// curve as it was before this pass. Returns the number of points added.
int SplitCurvesAtBarlines(TStave& stave, const BarlinePositions& list, int count);

// The points of the chain holding `point`, from its first point, sorted by
// x with crowded points dropped (PrepareCurvePoints).
std::vector<TCurvePoint> CurveChainPoints(const TStave& stave, int point);

// y at x of the natural cubic spline through points of rising x, rounded:
// the y of a single point, the mean of two points (truncated) whatever x
// is. An x outside the points is taken on the last interval.
int SplineThroughPoints(const std::vector<TCurvePoint>& points, int x);

// Turns every line that runs leftwards round so that it starts at its left
// end; its y values stay. Returns the number turned.
int NormaliseLineDirections(TStave& stave);

// Cuts every line running across x (from its start up to but not
// including its end) in two pieces on the line: the left piece loses its
// right leg, the right piece, appended from x, its left leg. Lines are
// turned to run rightwards first. A stave without room for another object
// keeps its lines whole. Returns the number of cuts.
int SplitLinesAt(TStave& stave, int x);

// Cuts every hairpin running across x (either way) in two: the first piece
// ends at x and a copy, appended, runs from x to the old end; drawn
// rightwards, the copy starts one pixel after x, so that it lies in the
// next bar. Each piece keeps the opening the whole had where it was cut, so
// pieces that end in different systems go on as one hairpin. A stave
// without room keeps its hairpins whole. Returns the number of cuts.
int SplitHairpinsAt(TStave& stave, int x);

// Joins the lines of the stave that carry the same number: the earlier
// takes the later one's end point and right leg, and the later one goes.
// The stave is packed when something was joined or turned. Returns the
// number of joins.
int RejoinLines(Score& score, const EditSession& session, int stave);

// Joins two hairpins of the stave with the same number when one ends
// within 10 pixels of where the other starts, from the one's point to the
// other's mouth; the stave is packed when something was joined. Returns the
// number of joins.
int RejoinHairpins(Score& score, const EditSession& session, int stave);
