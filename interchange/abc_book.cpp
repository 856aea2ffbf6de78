/*
 * Reads a tune book, splits it into lines and finds its tunes. ReadAbcBookFile chains the steps:
 * raw text, then lines, then the code page. The remaining functions work on those lines and keep
 * no state between calls. AbcBookTunes and AbcBookTuneLines pick a tune by its position, which
 * works when numbers repeat, whereas AbcTuneText picks by the number as written.
 */
#include "interchange/abc_book.h"
#include "platform/ascii.h"

#include "interchange/abc_header.h"
#include "model/cp1252.h"
#include "model/number_utils.h"
#include "model/text_utils.h"
#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The line begins with the field letter and a colon, the letter in either
// case.
bool BeginsWithField(const std::string& line, char letter)
{
    return line.size() >= 2 && AsciiUpper(line[0]) == letter && line[1] == ':';
}

} // namespace

bool IsAbcTuneStart(const std::string& line) { return BeginsWithField(line, 'X'); }

// Needs a line that IsAbcTuneStart accepts, since substr throws on a line shorter than two
// characters.
std::string AbcTuneNumberText(const std::string& line)
{
    return TrimmedAbcText(WithoutAbcComment(line.substr(2)));
}

std::vector<std::string> AbcBookLines(std::string_view text)
{
    return platform::TextLines(text);
}

std::optional<std::string> ReadAbcBookText(const std::string& fileName, std::string& error)
{
    std::string text;
    if (!platform::ReadOrdinaryFile(fileName, AbcBookSizeLimit, text, error))
        return std::nullopt;
    return text;
}

std::vector<std::string> AbcBookInCodePage(std::vector<std::string> lines)
{
    // The first charset line decides and later ones are not looked at. Without one, the loop runs
    // out and the lines are converted as UTF-8.
    for (const std::string& line : lines) {
        std::string field;
        if (line.starts_with("%%abc-charset"))
            field = line.substr(13);
        else if (line.starts_with("I:abc-charset"))
            field = line.substr(13);
        else
            continue;
        // The 13-character prefix is already cut off, so its own percent signs cannot pass for the
        // start of a comment.
        std::string charset = TrimmedAbcText(WithoutAbcComment(field));
        std::transform(charset.begin(), charset.end(), charset.begin(),
                       [](char c) { return AsciiLower(c); });
        if (charset != "utf-8" && charset != "utf8")
            return lines;
        break;
    }
    for (std::string& line : lines)
        line = Utf8ToCp1252(line);
    return lines;
}

std::optional<std::vector<std::string>> ReadAbcBookFile(const std::string& fileName, std::string& error)
{
    const std::optional<std::string> text = ReadAbcBookText(fileName, error);
    if (!text)
        return std::nullopt;
    // Splitting before converting is sound because UTF-8 never uses the bytes of a carriage return
    // or line feed inside a longer character.
    return AbcBookInCodePage(AbcBookLines(*text));
}

std::vector<AbcBookTune> AbcBookTunes(const std::vector<std::string>& lines)
{
    std::vector<AbcBookTune> tunes;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (!IsAbcTuneStart(lines[k]))
            continue;
        if (!tunes.empty())
            tunes.back().endLine = k;
        // A tune is entered as reaching the end of the book, and the next X: line shortens it.
        // With X: lines at 3 and 10 of 15 lines, the tunes are 3 to 10 and 10 to 15, ends
        // excluded; lines before 3 belong to none.
        tunes.push_back({RemoveBlanks(AbcTuneNumberText(lines[k])), k, lines.size()});
    }
    return tunes;
}

std::vector<std::string> AbcBookTuneLines(const std::vector<std::string>& lines, const AbcBookTune& tune)
{
    // Clamping end first and then firstLine to it keeps the range valid even for a tune indexed
    // from a longer list.
    const std::size_t end = std::min(tune.endLine, lines.size());
    const std::size_t first = std::min(tune.firstLine, end);
    return std::vector<std::string>(lines.begin() + std::ptrdiff_t(first), lines.begin() + std::ptrdiff_t(end));
}

std::vector<AbcTuneEntry> ReadAbcTuneEntries(const std::vector<std::string>& lines, int& tuneCount)
{
    std::vector<AbcTuneEntry> list;
    tuneCount = 0;
    int number = 0;
    int tune = -1;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        if (IsAbcTuneStart(line)) {
            // Moves on even when the number is unreadable, as AbcBookTunes counts such a block
            // too. The entry then still shows the last readable number.
            ++tune;
            int value = 0;
            if (ParseWholeNumber(AbcTuneNumberText(line), value)) {
                number = value;
                ++tuneCount;
            }
        } else if (BeginsWithField(line, 'T')) {
            // The title as written after the colon, leading blanks and all.
            std::string title = WithoutAbcComment(line.substr(2));
            // Trailing blanks go first so that a continuing backslash is the last character. For a
            // title of blanks alone, npos + 1 is 0 and the whole text is erased.
            title.erase(title.find_last_not_of(" \t") + 1);
            while (title.ends_with('\\') && k + 1 < lines.size()) {
                title.pop_back();
                // Advancing k consumes the continuation, so the outer loop does not read it as a
                // field.
                title += TrimmedAbcText(WithoutAbcComment(lines[++k]));
            }
            list.push_back({std::to_string(number) + ": " + DecodeAbcTextEscapes(title), tune});
        }
    }
    return list;
}

std::vector<std::string> ReadAbcTuneList(const std::vector<std::string>& lines, int& tuneCount)
{
    std::vector<std::string> list;
    for (AbcTuneEntry& entry : ReadAbcTuneEntries(lines, tuneCount))
        list.push_back(std::move(entry.text));
    return list;
}

std::vector<std::string> AbcTuneText(const std::vector<std::string>& lines, const std::string& tuneNumber)
{
    const bool wholeBook = RemoveBlanks(tuneNumber) == "0";
    std::vector<std::string> text;
    bool inTune = false;
    for (const std::string& line : lines) {
        const bool tuneStart = IsAbcTuneStart(line);
        // An X: line first closes the current tune and is then tested as the start of a wanted
        // one. Two tunes with the requested number are therefore both returned, and for the whole
        // book each X: line drops out while the line after it resumes.
        if (inTune && tuneStart)
            inTune = false;
        if (!inTune)
            inTune = wholeBook ? !tuneStart : tuneStart && SameIgnoringBlanks(AbcTuneNumberText(line), tuneNumber);
        if (inTune)
            text.push_back(line);
    }
    return text;
}
