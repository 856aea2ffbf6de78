#pragma once

// Texts of the fonts of the font table (TFont): style letters and names,
// short and long descriptions, character-set names, and font equality.

#include <cstdint>
#include <string>

#include "model/score.h"

// "B", "I", "U", "S" of the members (TFontStyle bits), in that order.
std::string FontStyleLetters(std::uint8_t style);
// Each member whose upper-case letter occurs in the text.
std::uint8_t LettersToFontStyle(const std::string& text);
// "Normal", or "Bold, Italic, Underline, Strikeout" of the members.
std::string FontStyleNames(std::uint8_t style);
// "Arial(12) [BI]"; "(Undefined)" for size 0.
std::string FontShortDescription(const TFont& font);
// Long: "Arial, size 12, bold (Greek characters)"; short: the same on
// lines separated by carriage returns.
std::string FontDescription(const TFont& font, bool longForm);
// "Ansi", "Symbol", ...; the decimal number for an unknown set.
std::string CharsetName(int charset);
// Same name ignoring case, size, style, and set (0 and 1 count as equal).
bool SameFont(const TFont& a, const TFont& b);
void SetFontAttributes(const std::string& name, std::uint8_t style, int size, TFont& font);
