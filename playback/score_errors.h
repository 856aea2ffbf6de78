#pragma once

// The error report: objects attached to the wrong stave (lying where they
// seem to belong to a neighbouring stave, so that they would not move with
// their own) and staves so close that their contents overlap, over a range
// of staves, as the lines of a plain report.

#include "model/score.h"

#include <cstdint>
#include <string>
#include <vector>

// The checks (bits of the error-check dialog).
enum TErrorCheck : int { ecWrongStave = 1, ecTooClose = 2 };

// One line per stave with findings; "No errors found." when none.
std::vector<std::string> ScoreErrorLines(const Score& score, std::int32_t checks, int first, int last,
                                         std::uint8_t terminology);
