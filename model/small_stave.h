#pragma once

// Where things go on a small stave.

// A y on a small stave: 5/8 of its distance from the stave's y (the small
// line gap over the normal one), rounded half away from zero, as MulDiv
// rounds.
int SmallStaveY(int staveY, int y);
