#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The longest name a folder entry may have, in bytes.
inline constexpr std::size_t LongestFileName = 255;

// stem + ending, the stem shortened as far as the name must be to take at
// most LongestFileName bytes. A name in UTF-8 is cut before a character,
// never inside one. Empty when the ending alone is too long.
std::string FileNameWithin(const std::string& stem, const std::string& ending);

} // namespace platform
