#pragma once

struct Score;

// After the user deleted objects of stave s: the next note letter goes to
// the octave nearest the notes left, not the ones deleted (the last note of
// the stave, or the middle line when none is left).
void TakeLastNoteFromWhatIsLeft(Score& score, int s);
