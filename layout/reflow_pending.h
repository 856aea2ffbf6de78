#pragma once

// Steps of the reflow that their own units will provide: the check of clef,
// key and time changes between systems, the marker bar lines, the ties left
// open between systems, fitting systems to the width and the courtesy signs
// between systems. Until they land these small versions do the part the
// reflow cannot go without, and nothing for the others.

#include "model/edit_transaction.h"
#include "model/score.h"

namespace reflow_pending {

// NEEDS: clef, key and time changes between systems without notice (0: none
// or fixed, 1: the user declined).
int CheckSystemChanges(int first, int last, bool ask);
// The system has no bar line, or a clef, key, time or note after its last.
bool CountEndObjects(int stave);
void AppendMarkerBarline(int stave);
int RemoveMarkerBarlines(int first, int last);
// Ties left open (255) linked to the next or previous note of the pitch.
int LinkOpenTies(TStave& stave);
// NEEDS: double-sided repeat bars split in two.
int FixDoubleRepeatBars(int first, int last);
// The system's staves end at width (0: their own) and are justified, when
// its last bar line reaches ratio x width.
void FitSystemToWidth(EditTransaction& edit, int first, int width, double ratio);
// NEEDS: courtesy time signatures at system ends.
void AddCourtesyTimeSigs(int first, int last, bool flag);

} // namespace reflow_pending
