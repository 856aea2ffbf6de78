#pragma once

#include "model/score.h"

// Ties turned into curves. A slur written as a tie between notes of
// different pitches would not survive bars moving between systems, so the
// reflow turns such ties into three-point curves first and back into ties
// afterwards (ConvertCurvesToTies, model/curve_chains.h). The user can also
// turn one tie into a curve to shape it by hand.

// Note i's tie from its t_lf partner becomes a curve of three points at the
// tie's points. Between notes of different pitches the tie goes; between
// notes of one pitch it stays, marked as drawn by the curve (the inverted
// tie bit). Refused with a message from 248 objects. Returns whether a
// curve was made.
bool ConvertTieToCurve(Score& score, const EditSession& session, int stave, int i);
// Every tie between notes of different pitches (with onlyAcrossBars, only
// one that crosses a bar line) becomes a three-point curve. A tie is left
// when fewer than three slots remain. Returns the number converted.
int AddTieCurves(Score& score, const EditSession& session, int stave, bool onlyAcrossBars);
