// A whole ABC tune book imported as the program imports a tune and opens
// it: the book's lines in the code page, the list of its tunes, the text of
// a tune the list offers made into a score file, and that file opened as the
// score window opens it (loaded, paginated, neatened, bagpipe music in the
// pipes' style). The first byte picks the tune and the reader's choices.

#include "fuzz_support.h"

#include "interchange/abc_book.h"
#include "interchange/abc_import.h"
#include "model/chord_layout.h"
#include "model/frame.h"
#include "model/score.h"
#include "tools/scvtool/commands.h"
#include "tools/scvtool/load_tool.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

class QuietImport : public AbcImportMessages {
public:
    void WarnOnce(int) override {}
    void Warn(const std::string&) override {}
    void Error(const std::string&) override {}
};

// The number of the tune the list offers at `pick` (modulo its length), as
// the chooser gives it: the entry's text up to its ": ".
std::string ChosenTune(const std::vector<std::string>& list, std::uint8_t pick)
{
    if (list.empty())
        return "1";
    const std::string& entry = list[pick % list.size()];
    return entry.substr(0, entry.find(": "));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::InstallQuietBoxes();
    InstallChordLayout();
    static scvtool::ToolTextMetrics metrics;   // texts measured as the program measures them
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t choices = size > 0 ? data[0] : 0;
    const std::vector<std::string> book =
        AbcBookInCodePage(AbcBookLines(std::string_view(reinterpret_cast<const char*>(data), size)));
    int tuneCount = 0;
    const std::vector<std::string> tune = AbcTuneText(book, ChosenTune(ReadAbcTuneList(book, tuneCount), choices >> 3));

    AbcImportOptions options;
    options.chordChar = choices & 1 ? '+' : '[';
    options.tildeIsRoll = choices & 2;
    options.highDensity = !(choices & 4);
    options.fileName = fuzz::ScratchFolder() + "/tune.scv";
    QuietImport messages;
    const FrameSettings settings;
    const AbcImportResult result = ImportAbcTune(tune, settings, options, messages);
    if (result.fileName.empty())
        return 0;

    Score score;
    EditSession session;
    // The tool's settings for the score window that opens the tune.
    FrameSettings toolSettings;
    scvtool::UseStartingPageWhenNoneSet(toolSettings);
    scvtool::ToolScoreWindow window(score, session, toolSettings);
    if (!scvtool::LoadScoreForTool(score, session, toolSettings, result.fileName, &window).ok)
        return 0;
    toolSettings.MacroCommandList = AbcImportOpeningCommands(result);
    scvtool::SettleAsScoreWindow(score, session, toolSettings, window);
    return 0;
}
