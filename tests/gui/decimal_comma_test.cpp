// Files never depend on the user's locale: what the program writes and
// reads under a locale with a decimal comma (as Qt sets it from LANG) is
// what it writes and reads under any other.
#include "files/score_writer.h"
#include "interchange/abc_reflow.h"
#include "layout/layout_dump.h"
#include "model/program_settings.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/stave_size.h"
#include "platform/paths.h"
#include "platform/pdf_page_coding.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "window/gui/score_window.h"
#include "support/decimal_comma_locale.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// parent_path drops the last component, so a resource folder /src/res gives
// /src/tests/data/notation.scv.
std::string TestScore(const std::string& name)
{
    return (fs::path(platform::ResourceFolder()).parent_path() / "tests" / "data" / name).string();
}

// Binary mode keeps every byte as written, which the comparison of PDFs needs. A file that cannot
// be opened gives an empty string, not an error, so a caller has to check the size.
std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A line break follows every line, the last one too, so lines split differently give different
// texts. No lines at all give an empty text.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The score as a score window on those settings loads it (laid out, its
// pages drawn).
std::unique_ptr<TMDIChild> LoadedWindow(FrameSettings& settings, const std::string& name)
{
    // LoadScore is asked below to paint the first page, so the stave and note drawers are put in
    // place before it.
    InstallStaveDrawers();
    InstallNoteDrawers();
    auto window = std::make_unique<TMDIChild>(settings);
    window->SetFileName(TestScore(name));
    if (!window->LoadScore(TMDIChild::FirstPage::Painted))
        return nullptr;
    return window;
}

// What each writer writes, and what each reader makes of the program's own
// text, as one text.
std::string PdfNumbers()
{
    std::string out;
    // `out += ' '` returns `out` itself, so the number is appended right after its separating
    // space. The values take in both signs, whole numbers, an endless fraction, values close to
    // zero and zero.
    for (double value : {0.06, -0.06, 842.0, 0.5, 1.0 / 3, -1234.56789, 0.00004, -0.00004, 0.0})
        platform::AppendNumber(out += ' ', value);
    return out;
}

std::string StaveSizes()
{
    std::string out;
    // Each size is formatted, parsed and formatted again in the same unit. The line holds both
    // texts, so it shows whether the writer or the reader went wrong.
    for (int units : {StaveSizeInches, StaveSizeMillimetres})
        for (double inches : StandardStaveSizes) {
            const std::string text = FormatStaveSize(inches, units);
            double read = 0;
            const bool readable = ParseStaveSize(text, units, read);
            out += text + (readable ? " reads " + FormatStaveSize(read, units) : " unreadable") + "\n";
        }
    TPageRecord page;
    page.width = 8.5;
    page.height = 11;
    page.leftMargin = 1;
    page.rightMargin = 1;
    const std::vector<std::string> tune = {"X:1", "K:C", "CDEF GABc|cBAG FEDC|CDEF GABc|cBAG FEDC|"};
    // The size is scaled to a whole number because std::to_string of a double takes its decimal
    // sign from the locale and would differ by itself. A size of 0.25 appears as 250000.
    for (bool millimetres : {false, true})
        out += AbcStaveSizeText(0.2468, millimetres) + " "
               + std::to_string(std::lround(ProposedAbcStaveSizeAsShown(tune, true, page, millimetres) * 1e6)) + "\n";
    return out;
}

std::string VerboseScoreFile()
{
    FrameSettings settings;
    const auto window = LoadedWindow(settings, "notation.scv");
    if (!window)
        return "not loaded";
    Score& score = window->EditedScore();
    // Staves and objects count from 1, so both bounds are inclusive. Every note gets 0.375,
    // exactly 3/8 in binary: a fraction for the file to hold, with no rounding of its own.
    for (int s = 1; s <= score.NStaves; ++s)
        for (int i = 1; i <= score.Stave(s).nobj; ++i)
            if (score.Stave(s).objects[i].typ == otNote)
                score.Stave(s).objects[i].note.m = 0.375f;
    ScoreFileLayout layout;
    // A fixed file name and date stamp keep the clock and the folder out of the text; two runs a
    // second apart must still match.
    layout.fileName = "/scores/notation.scv";
    layout.last = score.NStaves;
    layout.dateStamp = "13/12/2026 10:00:00";
    settings.DebugOptions.set('2');
    const std::string text = Joined(BuildScoreFileLines(score, window->Settings(), layout));
    return text;
}

std::string LayoutDump()
{
    FrameSettings settings;
    const auto window = LoadedWindow(settings, "engraving.scv");
    return window ? Joined(LayoutDumpLines(window->EditedScore())) : "not loaded";
}

TEST(DecimalCommaLocale, WritersAndReadersGiveTheSameUnderADecimalComma)
{
    // Each `run` does its whole job anew, loading included, so that reading as well as writing
    // happens under the locale in force.
    struct Case {
        const char* what;
        std::function<std::string()> run;
    };
    const Case cases[] = {
        {"numbers of a PDF page's content", PdfNumbers},
        {"stave sizes shown and read back", StaveSizes},
        {"a verbose score file", VerboseScoreFile},
        {"the layout dump", LayoutDump},
    };
    RecordingMessageBoxes boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The plain text has to be made before `locale` exists. That object ends with each round
        // of the loop, and the next case's plain run relies on the old locale being back by then.
        const std::string plain = c.run();
        ASSERT_FALSE(plain.empty());
        InDecimalCommaLocale locale;
        SKIP_WITHOUT_DECIMAL_COMMA_LOCALE(locale);
        const std::string comma = c.run();
        // Compared as a bool because EXPECT_EQ would print both texts whole; the message shows the
        // first 2000 characters of each.
        EXPECT_TRUE(comma == plain) << "under a decimal comma:\n"
                                    << comma.substr(0, 2000) << "\nelsewhere:\n"
                                    << plain.substr(0, 2000);
    }
}

// The program's own start sets the locale from LANG: printing and the
// layout dump through scvtool with LANG naming a decimal-comma locale give
// the same bytes as without.
TEST(DecimalCommaLocale, ScvtoolStartedWithADecimalCommaLocaleWritesTheSameFiles)
{
    // The locale set in this process does not reach the programs started below, which take theirs
    // from the environment. It is made here to find out whether the machine has one.
    InDecimalCommaLocale locale;
    SKIP_WITHOUT_DECIMAL_COMMA_LOCALE(locale);
    // mkdtemp overwrites the six X in place, so it needs the writable buffer, and `dir` may only
    // be taken from `pattern` afterwards.
    std::string pattern = platform::DataFolder() + "/decimal-comma-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    // LC_ALL and LC_NUMERIC take precedence over LANG, so values inherited from the user's shell
    // would win. Set to empty they count as not set.
    const std::vector<std::string> plainLocale = {"LANG=C.UTF-8", "LC_ALL=", "LC_NUMERIC="};
    const std::string score = TestScore("notation.scv");
    const ProgramRun plain = RunProgram({SCVTOOL_PATH, "print", score, (dir / "plain.pdf").string()}, plainLocale);
    const ProgramRun comma =
        RunProgram({SCVTOOL_PATH, "print", score, (dir / "comma.pdf").string()}, DecimalCommaLocale::Environment());
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    ASSERT_EQ(comma.exitCode, 0) << comma.output;
    const std::string pdf = Read(dir / "plain.pdf");
    // Read gives an empty text for a missing file, and two empty texts would be equal; the size
    // shows that there is a real PDF to compare.
    ASSERT_GT(pdf.size(), 1000u);
    EXPECT_TRUE(Read(dir / "comma.pdf") == pdf) << "the PDF differs under a decimal comma";

    const ProgramRun plainDump = RunProgram({SCVTOOL_PATH, "layout-dump", score}, plainLocale);
    const ProgramRun commaDump = RunProgram({SCVTOOL_PATH, "layout-dump", score}, DecimalCommaLocale::Environment());
    EXPECT_EQ(commaDump.output, plainDump.output);
    // An ASSERT that fails above returns before this line, so the folder with the PDFs then stays
    // on the disk.
    fs::remove_all(dir);
}

} // namespace
