#pragma once

// The stave timing that the program's stems wait for: where a stave runs
// two voices at once, the stems say which voice a note belongs to, and
// setting them by pitch would mix the voices up. Such notes keep their
// stems when the stems of a stave are set automatically.

#include "model/score.h"
#include "model/sets.h"

namespace playback {

// The notes and rests that lie in a passage of two voices: it begins at an
// x where a stem-up and a stem-down note (or rest) start together, and it
// ends where both voices have used up the same time. A note whose stem is
// none or automatic counts for the voice of its side of the middle line.
ByteSet TwoVoiceNotes(const TStave& stave);
// The notes and rests of the lower voice (stems down) of the passages of
// two voices that run over more than one x: where each voice moves in a
// rhythm of its own. A passage of one x (both voices' notes as long) is a
// chord of both, and keeps its notes out of this set. Here a passage ends
// at a bar line too, where a voice that falls short of its bar waits for
// the other as playback lines the bar up (a passage of one x whose voices'
// notes differ in length is then two voices still): the stave's bar lines,
// or those of barsFrom (the system's top stave, whose bar lines a lower
// stave takes).
ByteSet LowerVoiceNotes(const TStave& stave, const TStave* barsFrom = nullptr);

// Times the stave (rests inside chords that mix voices are turned away from
// the notes first), then sets the stems of the set's notes automatically,
// leaving the notes of two-voice passages alone. Returns the number of
// notes whose stem changed.
int AutoStemsOfStave(Score& score, int stave, const ByteSet& set);
// The same over every object of each stave of first..last; the sum.
int AutoStemDirectionsRange(Score& score, int first, int last);

} // namespace playback
