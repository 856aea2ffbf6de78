#pragma once

// Taking a stave out of the score. The staves below move up one place (their
// records are copied, so the table's slots stay where they are) and the
// system and bracket structure around the removed stave stays whole.
// Neither routine saves for undo, repaginates or redraws: the caller's
// transaction does.

#include "model/score.h"

// Removes stave n (1..NStaves). Within a system, stave n - 1 takes over
// n's `join`, `brackdown` and `bthru`, so a removed last stave of a system
// makes the one above it the last. A removed first stave of a system leaves
// the system above as it was, and the stave after it opens its system with
// the system's bar lines. False, with nothing changed, for any other n.
bool DeleteStave(Score& score, EditSession& session, int n);

// DeleteStave, and the staves below it on its page move up by the gap it
// leaves (the distance between its top and the next stave's top). The last
// stave of a page leaves no gap to close.
bool DeleteStaveCloseGap(Score& score, EditSession& session, int n);
