// scvtool abc-import: import one tune of an ABC tune book, or every tune,
// as score files, as the frame's ABC import does (high density).
#include "tools/scvtool/commands.h"
#include "tools/scvtool/load_tool.h"

#include "interchange/abc_book.h"
#include "interchange/abc_import.h"
#include "model/frame.h"
#include "model/strings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace scvtool {
namespace {

int Usage()
{
    std::fprintf(stderr, "usage: scvtool abc-import BOOK.abc X OUT.scv [--stave-size INCHES]\n"
                         "       scvtool abc-import BOOK.abc --all OUTDIR [--stave-size INCHES]\n");
    return 2;
}

// The user's messages on the standard error stream.
class ToolMessages : public AbcImportMessages {
public:
    void WarnOnce(int id) override { std::fprintf(stderr, "warning: %s\n", LoadStr(id).c_str()); }
    void Warn(const std::string& text) override { std::fprintf(stderr, "warning: %s\n", text.c_str()); }
    void Error(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
};

std::string WithoutBlanks(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t')
            out += c;
    return out;
}

// The tune numbers of the book, in order, each once.
std::vector<std::string> TuneNumbers(const std::vector<std::string>& book)
{
    std::vector<std::string> numbers;
    for (const std::string& line : book) {
        if (!IsAbcTuneStart(line))
            continue;
        const std::string number = WithoutBlanks(line.substr(2));
        if (!number.empty() && std::find(numbers.begin(), numbers.end(), number) == numbers.end())
            numbers.push_back(number);
    }
    return numbers;
}

} // namespace

int RunAbcImport(const Args& args)
{
    if (args.size() < 3)
        return Usage();
    AbcImportOptions options;
    for (std::size_t i = 3; i < args.size(); ++i) {
        if (args[i] == "--stave-size" && i + 1 < args.size()) {
            char* end = nullptr;
            options.staveSize = std::strtod(args[++i].c_str(), &end);
            if (!end || *end != '\0')
                return Usage();
        } else {
            return Usage();
        }
    }
    std::string error;
    const std::optional<std::vector<std::string>> read = ReadAbcBookFile(args[0], error);
    if (!read) {
        std::fprintf(stderr, "scvtool abc-import: %s\n", error.c_str());
        return 1;
    }
    const std::vector<std::string>& book = *read;
    ToolMessages messages;
    UseStartingPageWhenNoneSet();
    if (args[1] == "--all") {
        options.folder = args[2];
        std::error_code ec;
        if (!std::filesystem::is_directory(options.folder, ec)) {
            std::fprintf(stderr, "scvtool abc-import: %s is not a folder\n", options.folder.c_str());
            return 1;
        }
        int failed = 0;
        for (const std::string& number : TuneNumbers(book)) {
            const AbcImportResult result = ImportAbcTune(AbcTuneText(book, number), options, messages);
            if (result.fileName.empty()) {
                std::fprintf(stderr, "scvtool abc-import: tune %s not imported\n", number.c_str());
                ++failed;
            } else {
                std::printf("%s\t%s\n", number.c_str(), result.fileName.c_str());
            }
        }
        return failed == 0 ? 0 : 1;
    }
    const std::vector<std::string> lines = AbcTuneText(book, args[1]);
    if (lines.empty()) {
        std::fprintf(stderr, "scvtool abc-import: %s has no tune %s\n", args[0].c_str(), args[1].c_str());
        return 1;
    }
    options.fileName = args[2];
    const AbcImportResult result = ImportAbcTune(lines, options, messages);
    if (result.fileName.empty())
        return 1;
    std::printf("%s: %d staves, title \"%s\"%s%s\n", result.fileName.c_str(), result.staveCount,
                result.title.c_str(), result.flags.empty() ? "" : ", not taken: ", result.flags.c_str());
    return 0;
}

} // namespace scvtool
