#pragma once

// Repeat structure. The repeats of a score are read from the bar lines and
// first-time brackets of each system's top stave: a repeat end goes back to
// the last repeat start (or to the beginning), a first-time bar is left out
// on the way through the repeat and the second-time bar follows. With
// repeats on, the emission marks them with marker events, and before a
// performance is built the whole score's structure is tested: a structure
// that cannot be followed stops the build with a message.

#include "playback/timed_events.h"

#include <cstdint>

// Appends a repeat marker when the stave is a system's top stave; does
// nothing for any other stave.
void AddRepeatMarker(int stave, int object, std::int32_t positionKey, bool volta, bool repeatEnd);

// Checks the repeat structure of the whole score. True when it can be
// followed; otherwise shows the error and throws Ebadrepeats.
bool CheckRepeatStructure();

// Shows the error of the code (1..4) for the system whose top stave is
// given, then throws Ebadrepeats "Incorrect repeat structure".
[[noreturn]] void RepeatStructureError(int code, int stave);

// The event is a marker of a repeat end or of a first-time bar.
bool IsRepeatEndOrVolta(const TPlayEvent& event);
