#pragma once

// The small, exact edits that the reflow and the bar moves make around
// their work on whole systems: marker bar lines that close a system's
// trailing bar while bars move, ties cut at a system end linked again,
// repeat bar lines that a new system break leaves at a system's end put
// right, a system fitted to the page width, and the glyph extent of a note
// for squeezing. They work on the stave records directly; the caller's
// edit has saved the staves they touch.
//
// Bar-line styles (btyp, TBarlineStyle): 0 single, 1 double, 2 repeat
// start, 3 repeat end, 4 repeat both sides, 6 dotted, 9 the marker.

#include "model/edit_transaction.h"
#include "model/score.h"

// x of the stave's last bar line in object order; 0 when it has none.
int LastBarlineX(const Score& score, int stave);

// True when the top stave of the stave's system has no bar line, or when a
// clef, key signature, time signature or note of the system lies between
// that top stave's last bar line and 10 units right of this stave's right
// end (both ends included): the system ends in an open bar.
bool CountEndObjects(const Score& score, int stave);

// Appends a marker bar line (style 9) at the stave's right end, y 0, when
// the stave has room. Packing drops markers, so the caller removes them or
// packs before anything else sees the stave.
void AppendMarkerBarline(Score& score, int stave);
// Blanks every marker bar line of the staves of first..last that head
// their systems; returns how many. The staves are not packed.
int RemoveMarkerBarlines(Score& score, int first, int last);

// Every open tie of the stave's notes (255 on either side) is linked to
// the nearest note of the same pitch before (tie back) or after (tie on),
// which takes the matching link; ties back first, then ties on. Returns
// the number of links made.
int LinkOpenTies(TStave& stave);

// Repeat bar lines at the ends of the systems of first..last, in three
// passes over the system top staves: a repeat start that ends a system
// (the last bar line, with no note after it; one that opens the system's
// music stays)
// moves to the music start of the next system, its bar line staying, plain,
// to close the system's last bar; a repeat-both that ends a
// system becomes a repeat end and the next system opens with a repeat
// start (the music of that system moving right to make room when it had no
// bar line there); then two bar lines with nothing between them but key
// signatures and other marks merge into one at their midpoint, with the
// repeat sides of both. Returns the number of repeat-both bar lines split.
// The staves changed are packed.
int FixDoubleRepeatBars(Score& score, const EditSession& session, int first, int last);

// The first two of those passes for the one system headed by stave s: the
// repeat start that ends it goes to the start of the next system, and a
// repeat-both that ends it leaves its start side there. True when either
// changed the staves.
bool CarryRepeatStartToNextSystem(Score& score, const EditSession& session, int s);

// Fits the system of stave s to width w (0: the stave's right end): every
// stave of the system takes right end w, and the music is spread out to it
// (Justify from the music start) or squeezed in from its end: its last bar
// line, or the right edge of a clef, signature or note after it.
// Nothing happens when the last bar line reaches less than ratio r of the
// width, so a last system can stay ragged (r 0.75) while the others are
// always fitted (r 0). Part of the caller's edit, which has saved the
// system. Returns 0.
int FitSystemToWidth(Score& score, EditTransaction& edit, int s, int w, double r);

// The left and right offsets, from a note's x, of the glyph it is drawn
// with, a margin included on the right. Notes of sizes 2, 3, 4 and 6,
// rests of other sizes or longer durations than the table knows, and
// objects whose rest byte is 2 or more leave left and right as they were.
void ObjectGlyphExtent(const TNoteData& note, int& left, int& right);

// Some note or rest of stave s with x1 <= x <= x2 is not a whole-bar rest.
bool HasPlainNoteInRange(const Score& score, int s, int x1, int x2);

// A note that is not a rest (IsNonRestNote, as the reflow names it).
bool IsRealNote(const TScoreObject& object);
