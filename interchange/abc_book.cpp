#include "interchange/abc_book.h"

#include "interchange/abc_header.h"
#include "platform/files.h"
#include "model/number_utils.h"
#include "model/text_utils.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The line begins with the field letter and a colon, the letter in either
// case.
bool BeginsWithField(const std::string& line, char letter)
{
    return line.size() >= 2 && std::toupper(static_cast<unsigned char>(line[0])) == letter && line[1] == ':';
}

} // namespace

bool IsAbcTuneStart(const std::string& line) { return BeginsWithField(line, 'X'); }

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

std::optional<std::vector<std::string>> ReadAbcBookFile(const std::string& fileName, std::string& error)
{
    const std::optional<std::string> text = ReadAbcBookText(fileName, error);
    if (!text)
        return std::nullopt;
    return AbcBookLines(*text);
}

std::vector<std::string> ReadAbcTuneList(const std::vector<std::string>& lines, int& tuneCount)
{
    std::vector<std::string> list;
    tuneCount = 0;
    int number = 0;
    for (const std::string& line : lines) {
        if (IsAbcTuneStart(line)) {
            int value = 0;
            if (ParseWholeNumber(TrimBlanks(line.substr(2), true, true), value)) {
                number = value;
                ++tuneCount;
            }
        } else if (BeginsWithField(line, 'T')) {
            list.push_back(std::to_string(number) + ": " + DecodeAbcTextEscapes(line.substr(2)));
            number = 0;
        }
    }
    return list;
}

std::vector<std::string> AbcTuneText(const std::vector<std::string>& lines, const std::string& tuneNumber)
{
    const bool wholeBook = RemoveBlanks(tuneNumber) == "0";
    const std::string wanted = "X:" + tuneNumber;
    std::vector<std::string> text;
    bool inTune = false;
    for (const std::string& line : lines) {
        const bool tuneStart = IsAbcTuneStart(line);
        if (inTune && tuneStart)
            inTune = false;
        if (!inTune)
            inTune = wholeBook ? !tuneStart : SameIgnoringBlanks(line, wanted);
        if (inTune)
            text.push_back(line);
    }
    return text;
}
