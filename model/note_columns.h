#pragma once

// Note columns: notes of the staves of a system that stand within a few
// units of each other are meant to sound together, so they are given one
// common x. The performance builder aligns them before it times a system;
// the typed command FIXUPNOTEALIGNMENT tidies a scanned score with it.

#include "model/score.h"

// Collects every Note (rests included) of staves first..last, small notes
// (size 1) only withSmall and whole-bar rests only withFullBarRests, in x
// order. A note more than threshold units right of the one before it, or of
// the first note of its own stave in the column, starts a new column; every
// note of a column takes the column's rounded mean x (halves to the even
// neighbour) with useMean, else its smallest x. Every
// stave of the range is packed afterwards. Returns the number of notes
// whose x changed.
int AlignNoteColumns(Score& score, const EditSession& session, int first, int last, int threshold, bool useMean, bool withSmall, bool withFullBarRests);

// AlignNoteColumns over the system of the stave when the stave is the first
// of its system; otherwise 0 and nothing changes.
int AlignNoteColumnsInSystem(Score& score, const EditSession& session, int stave, int threshold, bool useMean, bool withSmall, bool withFullBarRests);

// Bar numbers of the notes of a system, for the performance builder. Only
// for the first stave of a system (any other stave: nothing changes, the
// result is barOffset): its notes take the number of the bar they lie in,
// counted from 1 at its start plus barOffset; the notes of the system's
// other staves take the number of the first stave's bar that holds their x,
// so one bar carries one number on every stave. Returns the number of the
// system's last bar plus barOffset, the offset of the next system.
int NumberNoteBars(Score& score, int stave, int barOffset);
