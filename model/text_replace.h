#pragma once

// Replacing every occurrence of a text in another.

#include <string>
#include <string_view>

// Every occurrence of `from` (not empty) replaced by `to`, left to right;
// what a replacement put in is not searched again.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);
