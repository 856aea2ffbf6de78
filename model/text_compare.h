#pragma once

// Comparisons of short texts such as stave names.

#include <string_view>

// Equal, ignoring the case of the letters a-z.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);
// Equal after removing leading and trailing blanks, ignoring the case of
// the letters a-z.
bool SameTextTrimmed(std::string_view a, std::string_view b);
