#pragma once

// The importers draw ties as curves. After loading their scores, a curve
// that runs from a note to a later note of the same pitch, with no note of
// that pitch between them, becomes a tie between the two notes.

#include "model/score.h"

// Returns the number of ties made; the stave is refreshed when there was
// one. The report flag is not used.
int CurvesToTies(Score& score, const EditSession& session, int stave, bool report);
