#pragma once

// Steps of the reflow that their own units will provide: the checks before
// it, cutting objects at bar lines and joining them again, the marker bar
// lines, the ties left open between systems, fitting systems to the width
// and the courtesy signs between systems. Until they land these small
// versions do the part the reflow cannot go without, and nothing for the
// others.

#include "model/edit_transaction.h"
#include "model/score.h"

namespace reflow_pending {

// NEEDS: the count of objects outside their stave's neighbours.
int CountOutsideObjects(int first, int last, int flags);
// Some system top in the range holds no bar line.
bool FindSystemWithoutBarlines(int first, int last);
bool SystemsHaveSize(int first, int last, int n);
bool LaterSystemsMatchSize(int first, int last);
bool LaterSystemsMatchNames(int first, int last);
// NEEDS: the first object off its stave (0: none).
int FindObjectOffStave(int first, int last, int& stave, int& type, int& side);
// NEEDS: clef, key and time changes between systems without notice (0: none
// or fixed, 1: the user declined).
int CheckSystemChanges(int first, int last, bool ask);
// The system has no bar line, or a clef, key, time or note after its last.
bool CountEndObjects(int stave);
void AppendMarkerBarline(int stave);
int RemoveMarkerBarlines(int first, int last);
// NEEDS: cutting curves, lines and hairpins at bar lines, and joining them.
void SplitObjectsAtBarlines(int first, int last);
int RejoinSplitObjects(int first, int last);
// The first stave holding an immobile Text or Fulltext; -1 when none.
int FirstStaveWithImmobileText(int first, int last);
// Ties left open (255) linked to the next or previous note of the pitch.
int LinkOpenTies(TStave& stave);
// NEEDS: double-sided repeat bars split in two.
int FixDoubleRepeatBars(int first, int last);
// The system's staves end at width (0: their own) and are justified, when
// its last bar line reaches ratio x width.
void FitSystemToWidth(EditTransaction& edit, int first, int width, double ratio);
void LimitStaveRightEnds(int first, int last, int limit, int& largest);
// NEEDS: courtesy time signatures at system ends.
void AddCourtesyTimeSigs(int first, int last, bool flag);

} // namespace reflow_pending
