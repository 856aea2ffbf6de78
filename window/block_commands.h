#pragma once

struct EditSession;
struct Score;

// The commands on the selected objects and on the focus note that the Block
// menu offers: deleting and aligning the selection, and marking notes as a
// triplet. Each is one edit: the staves it changes are saved for undo
// first, the score is marked modified and the changed staves repainted.
// Returning to music mode is the window's part.

// Deletes every selected object. The staves from the lowest to the highest
// of the selection are saved as one undo step, packed and repainted; the
// selection is emptied (packing renumbered what it named). False when
// nothing is selected.
bool DeleteSelectedObjects(Score& score, EditSession& session);

// Lines the selected objects up on the reference of the anchor object:
// direction 0 on one y (the freely placed kinds only), 1 on one x. The
// anchor is the object the user picked first when it is still selected,
// else the first entry. Nothing is saved when nothing moves.
bool AlignSelection(Score& score, EditSession& session, int direction, int anchorStave, int anchorObject);

// "Make Triplet": the focus note is played as 3 in the time of 2; when it
// completes three such notes in a row under its beam, they get their 3
// (MarkTupletsAlongBeam). False when the focus object is not a note.
bool MakeFocusTriplet(Score& score, EditSession& session);

// "Make triplets": every selected note is played as 3 in the time of 2 and
// a triplet mark goes over each group of the notes of the first entry's
// stave (two beamed triplets selected together get a 3 each); the
// selection is emptied; a bracket's legs are legLength long. False when
// nothing is selected.
bool MakeSelectedTriplets(Score& score, EditSession& session, int legLength);
