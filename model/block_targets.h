#pragma once

// Where a block target goes when the user sends it to the neighbouring
// system or page with the keyboard: the same place (the same offset from
// the system's first stave) in the next or previous system, or the first
// stave of the next or previous page.

#include "model/score.h"

// The stave the target's first stave goes to in the next system (direction
// > 0) or the previous one (stave 1 from the first system); 0 when the
// block would run past the last stave.
int FitBlockTargetStave(const Score& score, const EditSession& session, int direction);

// The first stave of the page before (d < 0) or after (d > 0) the target's
// page; 0 when there is no such page.
int TargetStaveByPages(Score& score, const EditSession& session, int d);
