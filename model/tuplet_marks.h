#pragma once

// Where the number of a tuplet goes when a command gives notes a tuplet
// ratio, by the tuplet rules of AddTupletMark (model/object_creation.h):
// the number alone over notes under one beam, a bracket and the number
// over others. A selection is marked group by group, a new group beginning
// where a second beam begins, so that two beamed triplets selected together
// get a 3 each. Notes given the ratio one at a time (typed, or made a
// triplet note by note) are marked along their beam whenever n of them in a
// row carry it. A mark put over notes takes the place of the one there.

#include "model/records.h"
#include "model/sets.h"

#include <vector>

// The groups of the notes of the set (other objects are passed over), in
// x order: a group ends where a note begins a beam of its own after a group
// that holds beamed notes; unbeamed notes and rests stay with the group
// they follow.
std::vector<ByteSet> TupletGroups(const TStave& stave, const ByteSet& notes);

// Takes away the mark over the notes from x1 to x2 (x1 <= x2): a bracket
// whose ends lie within 20 of them, and a tuplet number whose inked centre
// lies over them or within the reach of a bracket beside them. Returns
// whether something went.
bool ClearTupletMark(TStave& stave, int x1, int x2);

// Each group of the set gets a mark of n, in place of a mark over it. With
// n below 2 (a ratio of 1:1) the marks over the groups only go.
void MarkTupletGroups(TStave& stave, const ByteSet& notes, int n, int legLength);

// The note's beam, as far as it runs on this stave: counted from where its
// notes begin to carry the note's ratio, each n of them in a row that
// carry it make one tuplet and get its mark, n being the ratio's first
// number; the mark of notes under one beam is the number alone. Nothing for
// a note without a tuplet ratio or a beam.
void MarkTupletsAlongBeam(TStave& stave, int note);
