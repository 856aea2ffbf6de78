#pragma once

// The piano reduction: below every system of three or four vocal staves
// two braced piano staves are added that hold the voices two to a stave:
// the first and second voices on the upper piano stave, the third and
// fourth (or the third alone) on the lower one, the odd voice of each pair
// with stems up and its rests high, the even voice with stems down and its
// rests low. Only the notes, rests and accidentals of the voices go over,
// with the clef, key and time signatures of the odd voices; two rests of
// one value at the same place become one rest on the middle line. The
// vocal staves are left as they were.
//
// Tenors written in treble clef sound an octave lower: for an SATB choir
// the third voice, for a TTBB choir every voice, arrives in bass clef with
// its notes moved to sound where they did.

#include "model/score.h"

enum TReduceType : int { rtSATB = 0, rtTTBB = 1, rtOther = 2 };

// The notes (rests too), accidentals and curves of the stave move five
// positions up and every treble clef becomes a bass clef without octave
// marks: treble-clef music written to sound an octave lower reads the same
// in bass clef.
void ConvertTrebleToBass(Score& score, int stave);

// The first other Note of the stave (not `excluded`) with the rest flag,
// the stem (4: any) and the duration (8: any) whose x lies within
// tolerance of x; 0 when none.
int FindNoteNear(const Score& score, int stave, int excluded, int x, bool rest, int stem, int duration, int tolerance);

// Adds the piano staves to every system from the one holding stave first
// through the one starting at or before stave last, as one edit, and
// paginates the score again. Refused as a whole, with a message and the
// score untouched, when a system has fewer than 3 or more than 4 staves,
// when the score would pass its staves or a piano stave its objects. True
// when the staves were added.
bool AddPianoReduction(Score& score, EditSession& session, int first, int last, int type);
