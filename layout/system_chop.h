#pragma once

// Cutting the left or right end of a system at the insertion point.

// Side 1 moves the left end, side 2 the right end of every stave of the
// system holding stave to x. Refused, with an error box and no change, when
// a clef, signature, bar line, note or accidental would fall outside.
bool ChopStaveAtCursor(int stave, int x, int side);
