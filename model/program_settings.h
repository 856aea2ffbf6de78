#pragma once

// Program-wide values that are neither the score's nor among the frame's
// stored settings (model/frame.h): the user's level, the terminology and
// the debugging options. Whether drawing prints is its surface's to say.

#include "model/sets.h"

#include <cstdint>

namespace settings {
extern std::uint8_t UserLevel;              // 1 beginner .. 4 advanced without tooltips
extern std::uint8_t Terminology;            // 0 British, 1 American
extern BitSet<128> DebugOptions;            // option characters 32..127
} // namespace settings

// Whether the debugging option of character c is on.
bool DebugOption(char c);
