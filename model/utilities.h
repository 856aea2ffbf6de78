#pragma once

// General utilities shared by every part of the program: short texts,
// rounding, numbers and their texts, range lists, packed ratios, geometry and
// texts for durations, dates and machine descriptions. The texts of fonts
// are in model/font_text.h (they need the font table's TFont).
// Texts are byte strings in the program's single-byte character set
// (Latin-1 / Windows-1252), as the score files hold them.

#include <cstddef>
#include <cstdint>
#include <string>

// Every text the program builds as a "short text" holds at most this many
// characters (the length byte of the score records).
inline constexpr std::size_t kShortTextMax = 255;

// The text cut to kShortTextMax characters.
std::string ShortText(std::string text);

// Reals become integers to the nearest value with halves going to the even
// neighbour (127.5 -> 128, 78.5 -> 78). NaN gives 0; values beyond the
// 64-bit range are clamped.
std::int64_t RoundHalfEven(double value);

// printf into a string of whatever length the text needs (not cut to
// kShortTextMax).
std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

#include "model/geometry_utils.h"
#include "model/machine_text.h"
#include "model/number_utils.h"
#include "model/range_text.h"
#include "model/ratio.h"
#include "model/text_utils.h"
#include "model/time_text.h"
