#pragma once

// Which staves the score has and how they bind into systems: inserting and
// deleting staves, joining a stave to the next or separating it, braces,
// the small stave size, and the bracket and sound settings that spread from
// one stave to others.
//
// A system keeps its bar lines on its first stave only (packing drops them
// from the others), so every change of a system's first stave carries its
// bar lines over: joining moves the lower system's bar lines up into the
// first stave, separating copies them down onto the stave that now starts a
// system, deleting a system's first stave copies them onto the next.
//
// Links between staves are relative (a cross-stave beam names the stave
// above or below), so a stave put between two staves, or taken from between
// them, cuts the beams that crossed that gap rather than leave them
// pointing at the wrong stave.
//
// Each change that alters records runs inside the caller's edit: it names
// the staves it changes to the edit (their undo records) before touching
// them. Inserting and deleting repaginate at once, without an undo record
// of their own: taking back the insertion or deletion restores the staves
// next to it and moves those below back with them, and the pagination that
// follows every undo of a change in the number of staves puts the pages back
// as they were.

#include "model/edit_transaction.h"
#include "model/score.h"

#include <cstdint>

// Inserts count empty staves after stave `after` (0: before stave 1). Each
// takes its join, brackets and bar lines through (never a brace) and its
// left and right ends from the stave after the insertion point when
// copyFromNext is set, else from stave `after`. Refused as a whole, with
// the limit message, when the score would pass MaxStaves staves; inserting
// inside a system first asks (a warning the user can switch off). With
// saveUndo the insertion is named to the edit. The score is repaginated.
// False when nothing was inserted.
bool InsertStaves(Score& score, EditSession& session, EditTransaction& edit, int after, bool copyFromNext, bool saveUndo, int count = 1);
// InsertStaves for a caller that builds the system itself (the system
// construction wizard): no question about inserting inside a system, and
// a score that would pass MaxStaves is refused silently (the caller
// checked).
bool InsertStavesUnasked(Score& score, EditSession& session, EditTransaction& edit, int after, bool copyFromNext, bool saveUndo, int count = 1);

// Deletes CurStave (the caller has asked the user), named to the edit:
// beams to the neighbouring staves are cut, a system's first stave hands
// its bar lines to the next stave, the brackets and braces of the staves
// around close over the gap, and the score is repaginated. Refused, with a
// message, for the only stave of the score.
bool DeleteCurrentStaveRecord(Score& score, EditSession& session, EditTransaction& edit);

// Toggles the join of CurStave to the next stave, carrying the bar lines so
// that both systems keep theirs on their first staves. Refused, with a
// message, on the last stave.
bool ToggleJoinToNext(Score& score, EditSession& session, EditTransaction& edit);

// Joins stave n to the next stave or separates them, carrying the bar lines
// as above. The caller names the staves to its edit.
void SetJoin(Score& score, const EditSession& session, int n, bool joined);

// The Stave menu's binding commands on CurStave. Join and separate do
// nothing on the last stave of its page; brace only on a stave joined to
// the next and not braced, no brace only on one joined and braced. True
// when the stave changed.
bool JoinToStaveBelow(Score& score, EditSession& session, EditTransaction& edit);
bool SeparateFromStaveBelow(Score& score, EditSession& session, EditTransaction& edit);
bool BraceWithStaveBelow(Score& score, EditSession& session, EditTransaction& edit, bool brace);

// Toggles CurStave between the normal and the small size; the heights of
// its notes and accidentals follow. True when the stave is small now.
bool ToggleStaveSize(Score& score, EditSession& session, EditTransaction& edit);

// Recomputes the y of the stave's notes, accidentals and the digits that
// stand one line gap below its centre after a change of its size code.
void RescaleStaveObjectsY(Score& score, int stave, bool becomesSmall);

// `to` takes the bracket, bracket with next, bar lines through, brace and
// square brace of `from`; a bracket spreads down the group `to` opens, and
// the stave above stops bracketing with `to` when `to` has no bracket.
void CopyBracketFlags(Score& score, int from, int to);

// Every stave from `from` on whose name equals the name (trimmed, any case)
// takes the instruments and transposition of stave `from`.
void CopySoundToNamedStaves(Score& score, const TStave& named, int from);

// The stave holds an object of the type.
bool StaveHasObjectType(const Score& score, int stave, int type);

// A copy of the stave layout of the system holding stave a (names,
// brackets, braces, instruments, sizes; of its objects only a clef and key
// each stave takes from the system before the copy) inserted after stave b,
// spaced as that system; with `above` the copy goes before the system
// (b = its first stave - 1). Refused as a whole, with the limit message,
// when the score would pass MaxStaves staves. The whole score is named to
// the edit; the score is repaginated. False when nothing was inserted.
bool DuplicateSystem(Score& score, EditSession& session, EditTransaction& edit, int a, int b, bool above);

// Deletes the system holding stave s; the staves after it move up into its
// place and the stave where it began (or the one before it, for the last
// system) becomes current. The whole score is named to the edit; the score
// is repaginated. False when nothing was deleted (the only system).
bool DeleteSystem(Score& score, EditSession& session, EditTransaction& edit, int s);
