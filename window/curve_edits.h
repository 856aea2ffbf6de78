#pragma once

#include "model/sets.h"

struct EditSession;
struct Score;

// Edits of curves, slurs and object attachment, each one edit of the
// staves it changes (undo record first, then packing, the modified mark
// and one repaint): two curves joined into one, a whole curve deleted, an
// anchor point added after a point, the slur between two notes of a stave
// made, removed or turned over, and an object (a curve or a text with its
// whole chain) moved to the stave above or below on its page.

// Joins the curve points of the stave into one curve, each leading on to
// the next in object order (RelinkChain). False when fewer than two points
// are given.
bool MergeCurves(Score& score, EditSession& session, int stave, const ByteSet& points);

// Deletes every point of the curve that point `index` belongs to. False
// when it is not a curve point.
bool DeleteCurve(Score& score, EditSession& session, int stave, int index);

// A new point after point `index`, with its y: midway to the next point
// when that lies 19 to 21 pixels to the right, else 20 pixels to the right.
// Refused with "Stave too complex to add another anchor." on a full stave.
// The new point's index after packing, 0 when refused.
int AddAnchorPoint(Score& score, EditSession& session, int stave, int index);

// The slur between notes a and b of the stave (a is the first chosen):
// made when none is there, removed by the same command again, turned over
// or under by the other one. False when either is not a note or is a rest.
bool SlurNotes(Score& score, EditSession& session, int stave, int a, int b, bool over);

// The tie or slur that ends at note `index` becomes a three-point curve
// the user can shape, in one edit of the stave whose repaint takes in the
// staves around it. False when the note has none to convert, or when the
// stave is too full (the user is told).
bool ConvertTieOfNote(Score& score, EditSession& session, int stave, int index);

// Moves the object (a curve point: its whole curve; a text: its
// continuation pieces with it) to the stave above
// (direction -1) or below (+1), keeping its place on the page. Refused with
// an error box when that stave is not on the page or has no room. The
// object's index on its new stave, 0 when refused.
int MoveObjectToStave(Score& score, EditSession& session, int stave, int index, int direction);
