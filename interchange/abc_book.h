#pragma once

// The text of an ABC tune book as lines. Books come with the line endings
// of any system (carriage return and line feed, a bare line feed or a bare
// carriage return, even mixed); they are told apart here, in memory, so the
// chosen book is only ever read, never rewritten.
//
// A book holds many tunes: each begins with an X: field (its number) and
// usually has a T: field (its title).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The line begins a tune: "X:" or "x:".
bool IsAbcTuneStart(const std::string& line);

// The number of a tune's "X:" line as written, without a comment after it
// ("X: 12 % reels" gives "12").
std::string AbcTuneNumberText(const std::string& line);

// The lines of the text without their endings; a final line without an
// ending counts, an ending at the very end starts no further line.
std::vector<std::string> AbcBookLines(std::string_view text);

// The largest tune book read, far beyond any collection of tunes.
inline constexpr std::uint64_t AbcBookSizeLimit = std::uint64_t(64) << 20;

// The whole file as it is on disk, line endings and all; nothing when it
// cannot be opened or read, or is no ordinary file or larger than the
// limit (the reason, naming the file, in `error`).
std::optional<std::string> ReadAbcBookText(const std::string& fileName, std::string& error);

// The lines of a book in the program's code page (Windows-1252). A book is
// UTF-8 unless a "%%abc-charset" or "I:abc-charset" line names another
// character set, whose bytes are kept as they are (ISO 8859-1 reads alike in
// the code page); letters the code page lacks become "?".
std::vector<std::string> AbcBookInCodePage(std::vector<std::string> lines);

// The lines of a tune book file in the program's code page; nothing (with
// the reason in `error`) when it cannot be read.
std::optional<std::vector<std::string>> ReadAbcBookFile(const std::string& fileName, std::string& error);

// A tune of a book: the block of lines from an X: line up to, not
// including, the next line that begins with "X:" (either case). Every such
// block is a tune of its own, whatever its number: books exported from tune
// sites often number every tune 1.
struct AbcBookTune {
    // The number as written, without blanks or a comment.
    std::string number;
    std::size_t firstLine = 0;
    std::size_t endLine = 0;   // one past the last
};

// The tunes of the book in order, found in one pass.
std::vector<AbcBookTune> AbcBookTunes(const std::vector<std::string>& lines);

// The lines of one tune of the book.
std::vector<std::string> AbcBookTuneLines(const std::vector<std::string>& lines, const AbcBookTune& tune);

// An entry of the chooser's list and the tune it stands for: its index in
// AbcBookTunes, -1 for a title before any tune (which stands for the whole
// book, as tune number 0 does).
struct AbcTuneEntry {
    std::string text;
    int tune = -1;
};
std::vector<AbcTuneEntry> ReadAbcTuneEntries(const std::vector<std::string>& lines, int& tuneCount);

// The list of the book's tunes as the chooser shows it: every T: line gives
// an entry number + ": " + title, the title without its comment and with
// the lines it is continued on. A T: line carries the number of the X:
// line before it, so a subtitle is listed under its own tune's number and
// choosing it imports that tune; T: lines before any X: line (the book's
// own title) carry 0. tuneCount counts the X: lines with a readable
// number.
std::vector<std::string> ReadAbcTuneList(const std::vector<std::string>& lines, int& tuneCount);

// The text of the tune of that number: from its X: line up to, not
// including, the next line that begins with "X:" (either case). Tune "0"
// stands for the whole book without its X: lines; a number no X: line
// carries gives no lines.
std::vector<std::string> AbcTuneText(const std::vector<std::string>& lines, const std::string& tuneNumber);
