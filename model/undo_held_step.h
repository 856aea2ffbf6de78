#pragma once

// The undo step of an object in hand (a note being typed): the entry that the
// first edit made while the object is in hand writes when it changes the
// score (a beam or a tie to a note already placed) is held open, so that the
// object's later edits and its placing or dropping write no steps of their
// own and one undo takes back all that the object did. The mark lives in the
// entry's record in the ring; an entry written after it, or an undo, ends the
// hold.

// The newest entry, just written, is the held step.
void UndoHoldNewest();
// The newest entry is the held step, and it restores staves first..last.
bool UndoHeldCovers(int first, int last);
// Later entries are steps of their own again.
void UndoReleaseHeld();
