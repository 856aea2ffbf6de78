#pragma once

// The text of an ABC tune book as lines. Books come with the line endings
// of any system (carriage return and line feed, a bare line feed or a bare
// carriage return, even mixed); they are told apart here, in memory, so the
// chosen book is only ever read, never rewritten.

#include <string>
#include <string_view>
#include <vector>

// The lines of the text without their endings; a final line without an
// ending counts, an ending at the very end starts no further line.
std::vector<std::string> AbcBookLines(std::string_view text);
