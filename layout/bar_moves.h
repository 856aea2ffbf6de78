#pragma once

#include "model/score.h"

// Moving one whole bar across a system break: the last bar of a system down
// to the start of the next one, or the first bar of a system up to the end
// of the previous one. Both work on every stave of the two systems at once:
// the bar's objects go through the block copy (model/blocks.h) to the
// partner staves, ties cut by the break are opened and joined again on the
// other side, the new system start takes the clef and key in force, both
// systems are justified again (a bar moved down also neatens them, with the
// times `times` gives) and the bars renumbered.
//
// A move is one edit with one undo step for both systems. It checks first
// that the two systems pair their staves and that every receiving stave has
// room for what it gets; a refused move changes nothing.

class XToTimeQuery;

// Appends an opening bar line (style 0) to the top stave `first` of the
// system first..last, left of its first note, unless a bar line already
// comes before its music.
void AddStartBarline(Score& score, int first, int last);

// The last bar of the system holding `stave` goes to the start of the next
// system. With saveUndo both systems are saved first as one undo step. False
// when nothing moved (the last system, a system of fewer than two bar-line
// entries, systems that differ in their staves, no room).
bool MoveLastBarDown(Score& score, EditSession& session, int stave, bool saveUndo, const XToTimeQuery& times);

// The first bar of the system holding `stave` goes to the end of the
// previous system; otherwise as MoveLastBarDown.
bool MoveFirstBarUp(Score& score, EditSession& session, int stave, bool saveUndo, const XToTimeQuery& times);
