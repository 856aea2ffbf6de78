#pragma once

// The single-byte character set of score texts (Windows code page 1252) and
// its conversion to and from UTF-8, the encoding of everything the program
// exchanges with the desktop (settings file, window texts, the clipboard).

#include <string>
#include <string_view>

// The character of a byte. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the
// same number, so every byte has a character and converts back.
char32_t Cp1252ToUnicode(unsigned char byte);
// The byte of a character; -1 when the code page has none.
int UnicodeToCp1252(char32_t character);

std::string Cp1252ToUtf8(std::string_view text);
// Characters the code page lacks become '?'. A byte that does not begin a
// well-formed UTF-8 sequence is kept as it is, so a text already in the
// code page (a settings file written by hand) survives.
std::string Utf8ToCp1252(std::string_view text);

// A score text as the characters it stands for, in UTF-8: the in-text
// sharp, natural and flat (bytes 27, 28, 29) as the signs, the hard space
// (30) as a blank; other bytes as Cp1252ToUtf8 gives them.
std::string ScoreTextToUtf8(std::string_view text);
// The other way: the three signs back to their bytes, the rest as
// Utf8ToCp1252 takes it.
std::string Utf8ToScoreText(std::string_view text);
