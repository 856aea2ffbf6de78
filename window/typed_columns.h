#pragma once

// Typing one stave of a system under the music of the others: a note goes
// where its time falls, whatever the caret's x in its bar.
//
// Each stave of a bar sounds by its own values where every stave adds up
// (playback/value_timing.h); so that the notes that sound together also
// stand together, a note or rest of normal size placed on a stave of a
// system of several staves goes to the column of the other staves' music
// where the values before it in its bar put it, and the accidental and the
// grace notes typed for it go along; Tab after it steps to where the next
// note's time falls. Home stops short of the first note of the other
// staves, so that Tab steps on to it as the help says.

#include "model/records.h"

#include <optional>

struct EditSession;
struct Score;

// The note or rest in hand (in its reserved slot of the current stave)
// moves to its column, and the insertion point with it; the accidentals
// and grace notes standing after the stave's previous note, up to the note,
// move along. It stays where its stave already holds a note at its x (the
// chord it joins, the other voice it starts with), where the column lies
// beyond the stave's notes around it, and where no other stave has notes
// in its bar. True when it moved.
bool TakePendingNoteToItsColumn(Score& score, EditSession& session);

// Where Tab takes the insertion point after the note or rest of normal size
// placed on stave `stave`: where its stave's next note will start (the
// note's length past its own start) under the other staves' music, when
// that lies right of it; none otherwise (Tab then steps to the next note
// of any stave).
std::optional<int> ColumnAfterNote(Score& score, const EditSession& session, int stave, const TScoreObject& note);

// Where Home puts the insertion point on stave n: where the system's music
// starts (model/horizontal_measures.h, TypingStartX), one pixel short of a
// note of another stave of the system standing just there while stave n
// has none there.
int HomeX(Score& score, int n);
