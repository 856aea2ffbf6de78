/*
 * Settles, without drawing anything, where the scan import keeps its working files, what the
 * resolution box means, how the recognition engine is called and how its printed lines are read
 * back. The resolution box and the engine's reports both go through WholeNumber, which gives a
 * value only when the entire text is a number. The engine is not started here: the argument list
 * and the score window's command lines are handed back to the caller.
 */
#include "interchange/scan_import.h"

#include <charconv>
#include <filesystem>
#include <sstream>
#include <system_error>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
namespace scan_import_detail {

// from_chars takes no leading plus sign, so one is skipped by hand. An empty text, a lone "+", an
// overflow or anything left after the digits gives no value: "+300" gives 300, while "300dpi" and
// " 300" give none.
std::optional<long long> WholeNumber(const std::string& text)
{
    long long value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || first == last)
        return std::nullopt;
    return value;
}

} // namespace scan_import_detail
} // namespace

using namespace scan_import_detail;

std::string ScratchFolder(const std::string& temporaryFolder)
{
    return (fs::path(temporaryFolder) / "Scan").string();
}

// The result of mkdir is ignored because it also fails when the folder already exists; lstat
// decides instead. It does not follow links, so a link to a folder fails S_ISDIR. One level is
// created, so the parent must exist.
bool EnsureScratchFolder(const std::string& folder)
{
    ::mkdir(folder.c_str(), 0700);
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string DpiBoxText(const std::string& text)
{
    if (text.empty())
        return "0";
    return WholeNumber(text) ? text : "?";
}

int DpiFromBox(const std::string& text)
{
    // Going through DpiBoxText makes an empty box count as 0 rather than as the default.
    const std::optional<long long> n = WholeNumber(DpiBoxText(text));
    if (!n)
        return DefaultScanDpi;
    // Clamped before the cast, so that the value fits an int: 250000 gives 100000 and -5 gives 0.
    return *n > 100000 ? 100000 : *n < 0 ? 0 : int(*n);
}

const std::vector<std::string>& LyricLanguages()
{
    static const std::vector<std::string> languages = {"Danish", "Dutch",  "English", "French",
                                                       "German", "Italian", "Latin",  "Spanish"};
    return languages;
}

std::vector<std::string> AvailableLyricLanguages(const std::string& enginePath)
{
    std::vector<std::string> found;
    if (enginePath.empty())
        return found;
    const fs::path langs = fs::path(enginePath).parent_path() / "langs";
    // With an error code is_directory does not throw, so a folder that cannot be examined just
    // leaves its language out.
    std::error_code ec;
    for (const std::string& language : LyricLanguages())
        if (fs::is_directory(langs / language, ec))
            found.push_back(language);
    return found;
}

bool LanguageWantsAccents(const std::string& language)
{
    return !language.empty() && language != "English" && language != "Latin";
}

std::vector<std::string> EngineArguments(const std::string& enginePath, const std::string& picture,
                                         const std::string& output, const RecognitionOptions& options)
{
    std::vector<std::string> argv = {enginePath, "--input", picture, "--output", output,
                                     "--dpi", std::to_string(options.dpi)};
    const std::pair<bool, const char*> flags[] = {
        {options.words, "--words"},
        {options.curves, "--curves"},
        {options.accents, "--accents"},
        {options.oldSymbols, "--old-symbols"},
        {options.symmetricOpenHeads, "--symmetric-open-heads"},
        {options.graceNotes, "--grace-notes"},
        {options.thinBeams, "--thin-beams"},
    };
    for (const auto& [on, flag] : flags)
        if (on)
            argv.push_back(flag);
    if (!options.language.empty()) {
        argv.push_back("--language");
        argv.push_back(options.language);
    }
    return argv;
}

EngineReport ParseEngineLine(const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    std::string number;
    in >> word >> number;
    EngineReport report;
    const std::optional<long long> value = WholeNumber(number);
    // A line without a number arrives here as an empty text and is dropped. The bounds keep the
    // casts to int below lossless.
    if (!value || *value < -1000000 || *value > 1000000)
        return report;
    if (word == "PROGRESS" && *value >= 0 && *value <= 100) {
        report.kind = EngineReport::Progress;
        report.value = int(*value);
    } else if (word == "ERROR") {
        report.kind = EngineReport::Error;
        report.value = int(*value);
        // The rest of the line is the message, less the carriage return of a "\r\n" ending: "ERROR
        // 7 no staves\r" gives 7 and "no staves".
        std::getline(in >> std::ws, report.text);
        while (!report.text.empty() && (report.text.back() == '\r' || report.text.back() == ' '))
            report.text.pop_back();
    }
    return report;
}

std::string EngineErrorText(int code, const std::string& text)
{
    return "Varnix error " + std::to_string(code) + ":\n\n" + text + "\n\nCannot complete interpretation process.";
}

std::vector<std::string> ScanImportMacroCommands(const std::set<int>& stavesToDelete,
                                                 const std::array<std::uint16_t, 4>& version)
{
    std::vector<std::string> lines;
    // The set is sorted upwards, so it is walked backwards: {2, 5} gives "DELSTAVE 5", then
    // "DELSTAVE 2".
    for (auto it = stavesToDelete.rbegin(); it != stavesToDelete.rend(); ++it)
        if (*it >= 1 && *it <= 255)
            lines.push_back("DELSTAVE " + std::to_string(*it));
    if (version[1] % 2 == 1 && version[2] <= 58)
        lines.push_back("HUNTTHEPIANO");
    lines.push_back("FIXUPNOTEALIGNMENT");
    return lines;
}

// With a target of 50, position 48 moves to 49 at normal pace; position 49 moves to 50 and asks
// for the slower pace.
GaugeStep AdvanceGauge(int position, int target)
{
    GaugeStep step;
    step.slowDown = position >= target - 1;
    step.position = position >= 100 ? 0 : position + 1;
    return step;
}
