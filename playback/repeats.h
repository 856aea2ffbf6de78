#pragma once

// Repeat structure. The repeats of a score are read from the bar lines and
// first-time brackets of each system's top stave: a repeat end goes back to
// the last repeat start (or to the beginning), a first-time bar is left out
// on the way through the repeat and the second-time bar follows. With
// repeats on, the emission marks them with marker events, and before a
// performance is built the whole score's structure is tested: a structure
// that cannot be followed stops the build with a message.

#include "model/score.h"
#include "playback/timed_events.h"

#include <cstdint>

// Appends a repeat marker when the stave is a system's top stave; does
// nothing for any other stave.
void AddRepeatMarker(const Score& score, int stave, int object, std::int32_t positionKey, bool volta, bool repeatEnd);

// Checks the repeat structure of the whole score. True when it can be
// followed; otherwise shows the error and throws Ebadrepeats. A first-time
// bar without a second-time bar is refused only when no music follows it.
bool CheckRepeatStructure(const Score& score);

// Shows the error of the code (1..4) for the system whose top stave is
// given, then throws Ebadrepeats "Incorrect repeat structure".
[[noreturn]] void RepeatStructureError(int code, int stave);

// The event is a marker of a repeat end or of a first-time bar.
bool IsRepeatEndOrVolta(const TPlayEvent& event);

// The way through the timed events (sorted by position) that plays the
// repeats: a repeat end goes back once to the last repeat start (or to the
// beginning), and on the second pass a first-time bar is skipped up to the
// next volta marker, which is made an ordinary event; when no second-time
// bar begins where the repeat end closes the first-time bar, what follows
// that repeat end is the second time. `offset` is added to
// the start time of every event converted, so the sections played again
// come later.
class RepeatWalk {
public:
    double offset() const { return offset_; }
    // The index of the event to convert after event i.
    int After(int i);

private:
    double offset_ = 0;
    int start_ = 0;           // the repeat start gone back to; 0 the beginning
    bool firstPass_ = true;
};
