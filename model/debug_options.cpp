/*
 * Turns the set of debug option characters into text and back, and builds the programmer
 * information text. The prompt, the stored setting and its write-back all pass through the same
 * pair of conversions, so they agree on the range and on upper case. The setting is cleared by
 * removing its section, which reads back as an empty text and so as no options. The ini file is a
 * separate source: its value is only returned as text and sets nothing here.
 */
#include "model/debug_options.h"

#include "model/frame.h"
#include "model/messages.h"
#include "model/score.h"
#include "model/settings.h"
#include "model/utilities.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr char FirstOption = '!';
constexpr char LastOption = '~';

// Changes a to z only, whatever the locale; other bytes pass through unchanged.
char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

std::string UpperAscii(std::string text)
{
    for (char& c : text)
        c = UpperAscii(c);
    return text;
}

std::string Trim(const std::string& text)
{
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    // A character to keep exists here, so the last position is valid too: " ab " gives first 1,
    // last 2 and length 2.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// One value of a plain ini file; names compare without regard to case.
std::string ReadIniValue(const std::string& fileName, const std::string& section, const std::string& name)
{
    // Binary mode can leave a carriage return at the end of each line; Trim takes it off. A file
    // that cannot be opened yields no lines, and the result is empty.
    std::ifstream in(std::filesystem::path(fileName), std::ios::binary);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            std::size_t close = line.find(']');
            // For "[Debug]" close is 6, so five characters from position 1 are taken. Without a
            // closing bracket the rest of the line is the name.
            inSection = UpperAscii(Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)))
                        == UpperAscii(section);
            continue;
        }
        std::size_t equals = line.find('=');
        // The first match in the section wins. Only the first equals sign splits the line, so
        // "Options=A=B" gives "A=B".
        if (inSection && equals != std::string::npos && UpperAscii(Trim(line.substr(0, equals))) == UpperAscii(name))
            return Trim(line.substr(equals + 1));
    }
    return {};
}

} // namespace

std::string DebugOptionsText(const ProgramOptions& options)
{
    std::string text;
    // The counter steps past '~' (126) to 127, which still fits a signed char, so the loop can
    // end.
    for (char c = FirstOption; c <= LastOption; ++c)
        if (options.DebugOption(c))
            text += c;
    return text;
}

void SetDebugOptionsText(ProgramOptions& options, const std::string& text)
{
    // Cleared first, so the text replaces the old options instead of adding to them: "a9" leaves
    // just 'A' and '9' set.
    options.DebugOptions.clear();
    for (char c : UpperAscii(text))
        if (c >= FirstOption && c <= LastOption)
            options.DebugOptions.set(std::uint8_t(c));
}

bool DebugOptionsPrompt(ProgramOptions& options)
{
    std::string text = DebugOptionsText(options);
    // The result of the query is not looked at. The text starts as the current options, so if it
    // comes back unchanged the same characters are set again.
    InputQuery("Warning: debug options - enter here at your risk!", "Enter the code from Quorvan Software", text);
    SetDebugOptionsText(options, text);
    return options.DebugOption('9');
}

void ReadDebugOptions(ProgramOptions& options)
{
    SetDebugOptionsText(options, ReadSettingString("Debug", "Options", ""));
}

void WriteDebugOptions(const ProgramOptions& options)
{
    const std::string text = DebugOptionsText(options);
    if (text.empty())
        EraseSettingsSection("Debug");
    else
        WriteSettingString("Debug", "Options", text);
}

std::string IniDebugOptions()
{
    return UpperAscii(ReadIniValue(GetIniFileName(), "Debug", "Options"));
}

std::string ProgrammerInfoText(const Score& score, const ProgrammerInfoValues& v)
{
    char version[300];
    std::snprintf(version, sizeof version, "Version %s (%d.%d.%d.%d)", v.versionText.c_str(), v.version[0],
                  v.version[1], v.version[2], v.version[3]);
    const std::string lines[] = {
        version,
        "File version " + std::to_string(601) + ":" + std::to_string(int(score.ScoreSettings.savedText)),
        "Compiled: " + v.buildDate,
        "",
        "256 symbols",
        "Each object = " + std::to_string(sizeof(TScoreObject)) + " bytes",
        "Each  stave = " + Int64ToCommaStr(0, std::int64_t(sizeof(TStave))) + " bytes.",
        "",
        "Screen ppi=" + std::to_string(v.screenPixelsPerInch) + " and is " + std::to_string(v.screenWidth) + "x"
            + std::to_string(v.screenHeight),
        "",
        "Main = " + PointToStr(v.mainSize),
        "Main.client = " + PointToStr(v.mainClientSize),
        "Bits ppx = " + std::to_string(v.screenBitsPerPixel),
        "Backup=" + std::to_string(v.backupIntervalMs),
    };
    // The first line goes in without a separator, so the text neither starts nor ends with a
    // carriage return.
    std::string text = lines[0];
    for (std::size_t i = 1; i < std::size(lines); ++i)
        text += "\r" + lines[i];
    return text;
}

void ProgrammerInfo(const Score& score, const ProgrammerInfoValues& values)
{
    ShowPlainMessage(ProgrammerInfoText(score, values));
}
