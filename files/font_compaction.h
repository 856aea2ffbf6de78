#pragma once

// Compacting the font table: the slots that texts use are renumbered 1, 2,
// 3 ... without gaps (slot 0, the bar-number font, keeps its number), and
// equal fonts can be folded into one slot. Done before a score is written,
// before another score's fonts are appended by a merge, and on request.

#include "model/score.h"

// Renumbers the used slots 1..count, moves their fonts down and rewrites
// every text's font byte (continuation pieces included). With no staves the
// table is left alone and count keeps the caller's value.
void CompactFontTable(Score& score, int& count);

// Folds equal fonts (SameFont) into the lowest of their slots, then
// compacts again so that the slots no text uses any more are dropped.
void MergeDuplicateFonts(Score& score, int& count);
