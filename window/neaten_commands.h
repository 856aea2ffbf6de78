#pragma once

// The score window's neatening and note alignment: which staves each
// extent covers, one undo record for the whole range written first, then
// the layout engines system by system and one repaint.

#include "layout/x_to_time.h"
#include "model/groups.h"

struct EditSession;
struct Score;

class NeatenStepDisplay;

// Neatening extents: the current system, the page shown, every system but
// the last, the whole score.
enum TNeatenExtent : int { neThisSystem = 0, neThisPage = 1, neAllButLast = 2, neWholeScore = 3 };

// What "Neaten whole score" neatens: every system but the last, which is
// often a short closing line that would spread over the whole width; in a
// score of one system, which is its last, that system.
int WholeScoreNeatenExtent(const Score& score);

// The staves an extent covers; first > last when there are none.
StaveRange NeatenRange(Score& score, const EditSession& session, int extent);
// The extent's staves hold notes or multi-bar rests to neaten.
bool NeatenRangeHasNotes(Score& score, const EditSession& session, int extent);

// Neatens every system of the extent's range with the score's proximity
// and left spacing and the note-spacing ratio, each justified from x 0
// first with justifyFirst. A range without notes or multi-bar rests shows
// "No notes to neaten on these staves!" and changes nothing (false). With
// debug option "L" each system's steps are shown on `steps`.
bool NeatenNotes(Score& score, EditSession& session, const XToTimeQuery& times, int extent, bool justifyFirst, double ratio,
                 NeatenStepDisplay* steps = nullptr);

// Note alignment extents: the current stave, its system, the whole score.
enum TAlignExtent : int { aeThisStave = 0, aeThisSystem = 1, aeWholeScore = 2 };

// Lines up the notes of the extent that stand within proximity of each
// other on one x: their rounded mean with average, else the leftmost;
// grace notes only with grace. Returns the number of notes moved.
int AlignNotes(Score& score, EditSession& session, int extent, int proximity, bool grace, bool average);
