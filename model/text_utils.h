#pragma once

// Short texts and tokens. Every routine that builds a text cuts it to
// kShortTextMax characters. "Blank" is the space character only.

#include <string>
#include <string_view>

#include "model/sets.h"

// The set of the characters of chars (for delimiter sets).
ByteSet MakeCharSet(std::string_view chars);

// Drops the delimiters at the start of text, returns the run up to the next
// delimiter, and leaves in text what follows the delimiters after it.
// ",,a,,b" with "," gives "a" and leaves "b".
std::string ExtractToken(std::string& text, const ByteSet& delimiters);
// As ExtractToken, but a token that begins with a double quote runs to the
// closing quote ("" inside stands for one quote; delimiters are not special
// there). Characters after the closing quote that are not delimiters stay at
// the start of the remainder.
std::string ExtractQuotedToken(std::string& text, const ByteSet& delimiters);
// ExtractToken with the blank as the only delimiter.
std::string ExtractWord(std::string& text);

std::string DropTrailingDelimiter(const std::string& text, const ByteSet& delimiters);
void DeleteLastChar(std::string& text);
void RemoveChar(char c, std::string& text);
std::string RemoveBlanks(const std::string& text);
// Without the "&" accelerator marks of menu and button captions.
std::string RemoveAmpersands(const std::string& text);
// Blanks only, not tabs.
std::string TrimBlanks(const std::string& text, bool leading, bool trailing);
// a-z upper-cased, then trimmed of characters at or below the blank.
std::string UpperTrim(const std::string& text);
std::string CapitaliseFirst(const std::string& text);
std::string PadOrTruncate(const std::string& text, char fill, int width);
std::string RightStr(const std::string& text, int n);
std::string AppendCharOnce(const std::string& text, char c);
// text becomes item when empty, else text + ", " + item.
void AppendWithComma(std::string& text, const std::string& item);
// text becomes item when empty, else text + "," + item.
void AppendListItem(std::string& text, const std::string& item);
// Character 0 when there is none.
char FirstNonBlank(const std::string& text);
char LastChar(const std::string& text);
bool HasCharOutsideSet(const std::string& text, const ByteSet& set);
std::string ReplaceCharsWithDash(const std::string& text, const ByteSet& set);
// The text with every hard space (character 30, a blank that never breaks
// a line) made a plain blank.
std::string HardSpacesToSpaces(const std::string& text);
// Equal after dropping blanks and tabs and upper-casing a-z.
bool SameIgnoringBlanks(const std::string& a, const std::string& b);

// Latin-1 letters 192-255 folded to plain letters (others to a blank), for
// comparing words typed with or without accents.
std::string FoldAccents(const std::string& text);

// Turns a title into a name usable as a file name: trimmed, outer double
// quotes dropped ("NO NAME" when nothing is left), characters a file name
// cannot hold replaced. With keepTitleCharacters the letters of the code
// page beyond ASCII ("\xE4" for a-umlaut), apostrophes, commas, brackets,
// double quotes and full stops (but a first one, which would hide the file)
// stay as well, as every file system the program runs on holds them
// ("O'Carolan's Farewell, Slow Air", "St. Anne's Reel (Set 2)"). True when
// only surrounding blanks changed.
bool SanitiseName(std::string& name, bool keepTitleCharacters = false);

// "" for 1, else "s".
std::string PluralSuffix(int count);
// "True" / "False".
std::string BoolText(bool value);
// "T" / "F".
std::string BoolLetter(bool value);
