#pragma once

// Note columns: notes of the staves of a system that stand within a few
// units of each other are meant to sound together, so they are given one
// common x. The performance builder aligns them before it times a system;
// the typed command FIXUPNOTEALIGNMENT tidies a scanned score with it.

// Collects every Note (rests included) of staves first..last, small notes
// (size 1) only withSmall and whole-bar rests only withFullBarRests, in x
// order. A note more than threshold units right of the one before it starts
// a new column; every note of a column takes the column's rounded mean x
// (halves to the even neighbour) with useMean, else its smallest x. Every
// stave of the range is packed afterwards. Returns the number of notes
// whose x changed.
int AlignNoteColumns(int first, int last, int threshold, bool useMean, bool withSmall, bool withFullBarRests);

// AlignNoteColumns over the system of the stave when the stave is the first
// of its system; otherwise 0 and nothing changes.
int AlignNoteColumnsInSystem(int stave, int threshold, bool useMean, bool withSmall, bool withFullBarRests);
