#pragma once

// Multi-bar rests: a run of bars that hold nothing but whole-bar rests,
// chosen by selecting its first and its last rest, becomes one multi-bar
// rest (a symbol row of glyph 137 carrying the bar count). The bars after
// the first go, across system breaks too: whole systems between the two
// rests are deleted, and the rest of the last rest's system joins the first
// one's. Every stave of the systems involved takes part, so no stave keeps
// bars that the others have lost.

#include "model/score.h"

#include <string>

class XToTimeQuery;

// Exactly two objects are selected, each a whole-bar rest or a multi-bar
// rest.
bool TwoSelectedForMerge(const Score& score, EditSession& session);

// Puts the two selection entries in score order and tells whether only
// whole-bar rests stand between them on every stave whose bars the merge
// removes. Two rests on different staves of one system, or in systems of
// different stave counts, cannot be merged.
bool CanMergeToMultiBarRest(const Score& score, EditSession& session);

// Merges the bars from the first selected rest to the second into one
// multi-bar rest, as one edit with one undo step of the whole score, and
// renumbers the bars. False, after an error box, when the rests cannot be
// merged, a selected rest has no bar line after it, or a receiving stave
// has no room.
bool MergeToMultiBarRest(Score& score, EditSession& session, const XToTimeQuery& times);

// x of the last bar line in object order at or before x; the stave's left
// end when there is none.
int StaveBarlineAtOrBefore(const TStave& stave, int x);
// x of the nearest bar line at or after x; the stave's right end when there
// is none.
int StaveBarlineAtOrAfter(const TStave& stave, int x);

// Removes stave n from the score: the staves below move up into its slot
// and its place on the page, and the score is paginated again.
void DeleteStaveAndRepaginate(Score& score, EditSession& session, int n);

// The text of the merge's refusal when other notes stand between the rests.
extern const char* const OtherNotesBetweenRests;
