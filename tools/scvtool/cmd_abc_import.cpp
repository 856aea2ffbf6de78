// scvtool abc-import: import one tune of an ABC tune book, or every tune,
// as score files, as the frame's ABC import does (high density, at the
// stave size the tune viewer proposes), each opened as the score window
// opens it (neatened, bagpipe music in the pipes' style) and saved as the
// program saves it.
#include "tools/scvtool/commands.h"
#include "tools/scvtool/load_tool.h"

#include "tools/scvtool/score_tool.h"

#include "files/save_score.h"
#include "interchange/abc_book.h"
#include "interchange/abc_header.h"
#include "interchange/abc_import.h"
#include "interchange/abc_reflow.h"
#include "model/frame.h"
#include "model/cp1252.h"
#include "model/frame_settings.h"
#include "model/score.h"
#include "model/services.h"
#include "model/strings.h"
#include "model/text_utils.h"
#include "platform/atomic_file.h"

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

// The title a tune is listed by: its first T: field, in UTF-8; empty
// without one.
std::string TuneTitle(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        if (line.size() >= 2 && (line[0] == 'T' || line[0] == 't') && line[1] == ':')
            return Cp1252ToUtf8(DecodeAbcTextEscapes(TrimmedAbcText(WithoutAbcComment(line.substr(2)))));
    return {};
}

// The user's messages on the standard error stream.
class ToolMessages : public AbcImportMessages {
public:
    void WarnOnce(int id) override { Warn(LoadStr(id)); }
    void Warn(const std::string& text) override { std::fprintf(stderr, "warning: %s\n", text.c_str()); }
    void Error(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
};

// Imports the tune as the frame's command does, then opens the importer's
// file as the score window opens it and saves the score under the name the
// import chose as the program saves it: the tune's file appears only whole,
// and a kill leaves the tunes done before it and no half-made one. The
// result's file name is that of the score saved, empty when none was.
AbcImportResult ImportAndOpen(FrameSettings& settings, const std::vector<std::string>& lines,
                              AbcImportOptions options, std::optional<double> staveSize, AbcImportMessages& messages)
{
    // The size the viewer shows for the tune, which the user keeps.
    options.staveSize = staveSize ? *staveSize
                                  : ProposedAbcStaveSizeAsShown(lines, options.highDensity, settings.DefaultPageRecord,
                                                                settings.MeasureUnits != 0);
    options.heldForSaving = true;
    AbcImportResult result = ImportAbcTune(lines, settings, options, messages);
    if (result.fileName.empty())
        return result;
    // The importer's file goes as the function returns.
    const std::shared_ptr<const platform::HeldTemporaryFile> importerFile = std::move(result.importerFile);
    result.fileName = result.scoreFileName;
    ToolBoxes boxes;
    Score score;
    EditSession session;
    ToolScoreWindow window(score, session, settings);
    if (!LoadScoreForTool(score, session, settings, importerFile->Name(), &window).ok) {
        std::fprintf(stderr, "scvtool abc-import: %s: not loaded\n", result.fileName.c_str());
        result.fileName.clear();
        return result;
    }
    settings.MacroCommandList = AbcImportOpeningCommands(result);
    SettleAsScoreWindow(score, session, settings, window);
    // The tune book stays: the score made from it is not forced to the disk
    // (abc2midi's files are not either), which saves a command some
    // milliseconds of waiting for the disk.
    // A name the import chose as free is never written over: where another
    // program (another import into the folder) took it meanwhile, the tune
    // goes under the next free one, which the report gives.
    const bool saved = result.nextFreeFileName
                           ? SaveScoreUnderFreeName(score, session, settings, result.fileName, result.nextFreeFileName,
                                                    platform::Flush::No)
                           : SaveScoreText(score, session, settings, result.fileName, 0, score.NStaves, -1, 1, false,
                                           false, platform::Flush::No);
    if (!saved)
        result.fileName.clear();
    result.scoreFileName = result.fileName;
    return result;
}

} // namespace

int RunAbcImport(FrameSettings& settings, const Args& args)
{
    if (args.size() < 3)
        return Usage();
    AbcImportOptions options;
    std::optional<double> staveSize;
    for (std::size_t i = 3; i < args.size(); ++i) {
        if (args[i] == "--stave-size" && i + 1 < args.size()) {
            char* end = nullptr;
            staveSize = std::strtod(args[++i].c_str(), &end);
            if (!end || *end != '\0')
                return Usage();
        } else {
            return Usage();
        }
    }
    // The store is never opened here: every setting takes the value a new
    // installation starts with, as in the program before the user changes
    // any (favourite fonts, default fonts, page, spacing).
    ReadAllSettings(settings, CurrentSettingsEnvironment());
    // The texts are measured with the fonts the program draws them in, the
    // import's with the same measures (each font file opened once).
    const ToolTextMetrics metrics;
    options.textMetrics = GetTextMetrics();
    std::string error;
    const std::optional<std::vector<std::string>> read = ReadAbcBookFile(args[0], error);
    if (!read) {
        std::fprintf(stderr, "scvtool abc-import: %s\n", error.c_str());
        return 1;
    }
    const std::vector<std::string>& book = *read;
    ToolMessages messages;
    if (args[1] == "--all") {
        options.folder = args[2];
        // Said once, before any tune is imported.
        std::error_code ec;
        if (!std::filesystem::exists(options.folder, ec)) {
            std::fprintf(stderr, "scvtool abc-import: there is no folder %s\n", options.folder.c_str());
            return 1;
        }
        if (!std::filesystem::is_directory(options.folder, ec)) {
            std::fprintf(stderr, "scvtool abc-import: %s is not a folder\n", options.folder.c_str());
            return 1;
        }
        // Every tune of the book, in one pass, whatever its number. Each
        // line of the list goes out whole before the next tune's messages,
        // so that the two streams read in order where they meet.
        int failed = 0;
        for (const AbcBookTune& tune : AbcBookTunes(book)) {
            const std::vector<std::string> lines = AbcBookTuneLines(book, tune);
            const AbcImportResult result = ImportAndOpen(settings, lines, options, staveSize, messages);
            if (result.fileName.empty()) {
                const std::string title = TuneTitle(lines);
                std::fprintf(stderr, "scvtool abc-import: tune %s%s (line %zu) not imported\n", tune.number.c_str(),
                             title.empty() ? "" : (" \"" + title + "\"").c_str(), tune.firstLine + 1);
                ++failed;
            } else {
                std::printf("%s\t%s\n", tune.number.c_str(), result.fileName.c_str());
                std::fflush(stdout);
            }
        }
        return failed == 0 ? 0 : 1;
    }
    // The first tune of that number.
    std::vector<std::string> lines;
    for (const AbcBookTune& tune : AbcBookTunes(book))
        if (tune.number == RemoveBlanks(args[1])) {
            lines = AbcBookTuneLines(book, tune);
            break;
        }
    // Tune 0 is the whole book, as in the viewer.
    if (lines.empty())
        lines = AbcTuneText(book, args[1]);
    if (lines.empty()) {
        std::fprintf(stderr, "scvtool abc-import: %s has no tune %s\n", args[0].c_str(), args[1].c_str());
        return 1;
    }
    options.fileName = args[2];
    const AbcImportResult result = ImportAndOpen(settings, lines, options, staveSize, messages);
    if (result.fileName.empty())
        return 1;
    std::printf("%s: %d staves, title \"%s\"%s%s\n", result.fileName.c_str(), result.staveCount,
                result.title.c_str(), result.flags.empty() ? "" : ", not taken: ", result.flags.c_str());
    return 0;
}

} // namespace scvtool
