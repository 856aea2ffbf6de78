#pragma once

// Cutting the left or right end of a system at the insertion point.

#include "model/edit_transaction.h"
#include "model/score.h"

// Side 1 moves the left end, side 2 the right end of every stave of the
// system holding stave to x, as part of an edit: the system is named to the
// edit (its undo record) before anything changes, and repainted when the
// edit commits. Refused, with an error box, when a clef, signature, bar
// line, note or accidental would fall outside; nothing is done and the edit
// is left as it was then.
bool ChopStaveAtCursor(Score& score, EditTransaction& edit, int stave, int x, int side);
