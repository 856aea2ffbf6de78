// The regression corpus: every score under tests/data/regression is drawn
// and compared with its page NAME.png, and its layout dump with NAME.layout
// line by line. SCORVANE_RENEW_GOLDEN=1 renews both.

#include "gui/golden_image.h"

#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "platform/paths.h"
#include "render/gui/canvas.h"
#include "window/gui/score_window.h"
#include "render/gui/page_image.h"
#include "window/gui/page_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The corpus lies beside the resource folder: /a/res leads to /a/tests/data/regression. The
// resource path must not end in a separator, or parent_path would strip only that.
fs::path CorpusFolder()
{
    return fs::path(platform::ResourceFolder()).parent_path() / "tests" / "data" / "regression";
}

// The corpus's scores by name, in name order.
std::vector<std::string> CorpusScores()
{
    std::vector<std::string> names;
    // With the error code a missing folder gives an empty list instead of an exception. That
    // matters because the list is also built before any test runs, to name the tests.
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(CorpusFolder(), ec))
        if (e.path().extension() == ".scv")
            names.push_back(e.path().stem().string());
    // A directory is read in no set order, so sorting keeps the test order the same everywhere.
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened gives no lines, so a caller who cares must check for it first.
std::vector<std::string> ReadLines(const fs::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Makes the folders on the way and replaces an existing file. ReadLines gives the same lines back,
// as long as none contains a line break.
void WriteLines(const fs::path& file, const std::vector<std::string>& lines)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file);
    for (const std::string& line : lines)
        out << line << '\n';
}

// The lines that differ, each as "line N: - golden / + now", at most a
// screenful of them.
std::string LineDifferences(const std::vector<std::string>& golden, const std::vector<std::string>& actual)
{
    std::ostringstream out;
    int shown = 0;
    const std::size_t n = std::max(golden.size(), actual.size());
    for (std::size_t i = 0; i < n && shown < 20; ++i) {
        // Null stands for a side that has run out of lines; such a line always counts as a
        // difference.
        const std::string* g = i < golden.size() ? &golden[i] : nullptr;
        const std::string* a = i < actual.size() ? &actual[i] : nullptr;
        if (g && a && *g == *a)
            continue;
        ++shown;
        out << "  line " << i + 1 << ":\n";
        if (g)
            out << "    - " << *g << "\n";
        if (a)
            out << "    + " << *a << "\n";
    }
    return out.str();
}

class RegressionCorpusTest : public testing::TestWithParam<std::string> {
protected:
    // The settings the pages are drawn with.
    FrameSettings settings_;

    // Drawing state outlives a single test, so it is reset before each one; otherwise a page could
    // depend on the scores drawn before it.
    void SetUp() override { ResetDrawingState(); }
    void TearDown() override
    {
    }

    fs::path File(const char* extension) const { return CorpusFolder() / (GetParam() + extension); }

    RecordingMessageBoxes boxes_;
};

TEST_P(RegressionCorpusTest, PageMatchesItsGoldenImage)
{
    const RenderedPage rendered = RenderScorePage(settings_, File(".scv").string(), 1, false);
    ASSERT_TRUE(rendered.ok) << rendered.error;
    // A score that raises a message fails even if its page matches. The comparison still runs, so
    // both results are seen.
    EXPECT_TRUE(boxes_.messages().empty()) << testing::PrintToString(boxes_.texts());
    ExpectPageMatchesGolden(rendered.image, File(".png"), "regression_" + GetParam());
}

TEST_P(RegressionCorpusTest, LayoutMatchesItsDump)
{
    const LayoutDump dump = LayoutDumpOfFile(settings_, File(".scv").string());
    ASSERT_TRUE(dump.ok) << dump.error;
    EXPECT_TRUE(boxes_.messages().empty()) << testing::PrintToString(boxes_.texts());
    // Comes before the check that the dump exists, so a new score can get its first one. The skip
    // ends the test, so a renewing run does not pass as a comparison.
    if (RenewingGolden()) {
        WriteLines(File(".layout"), dump.lines);
        GTEST_SKIP() << "renewed " << File(".layout").string();
    }
    ASSERT_TRUE(fs::is_regular_file(File(".layout")))
        << File(".layout") << " is missing; SCORVANE_RENEW_GOLDEN=1 writes it";
    const std::vector<std::string> golden = ReadLines(File(".layout"));
    if (golden != dump.lines) {
        // Written to the output folder, not over the golden dump, so the two can be compared.
        const fs::path actualFile = GoldenOutputFolder() / ("regression_" + GetParam() + ".layout");
        WriteLines(actualFile, dump.lines);
        ADD_FAILURE() << GetParam() << ": the layout moved\n"
                      << LineDifferences(golden, dump.lines) << "  now: " << actualFile.string();
    }
}

// The file name becomes the test name, and GoogleTest takes only letters, digits and underscores
// there, so a score called a-b.scv would not do.
INSTANTIATE_TEST_SUITE_P(Regression, RegressionCorpusTest, testing::ValuesIn(CorpusScores()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// A reader of a failing page needs to know what the page must show.
TEST(RegressionCorpus, EveryScoreSaysWhatItShows)
{
    const std::vector<std::string> scores = CorpusScores();
    // With no scores the loop below would check nothing and pass.
    ASSERT_FALSE(scores.empty()) << CorpusFolder() << " holds no score";
    const std::vector<std::string> readme = ReadLines(CorpusFolder() / "README.md");
    for (const std::string& name : scores) {
        // The closing quote and bar belong to the key, so ties does not match the row of ties2.
        // The line must start with the key and have more than 10 characters after it, so an empty
        // description fails.
        const std::string key = "| `" + name + "` |";
        const bool described = std::any_of(readme.begin(), readme.end(), [&](const std::string& line) {
            return line.rfind(key, 0) == 0 && line.size() > key.size() + 10;
        });
        EXPECT_TRUE(described) << name << " has no line in the corpus README";
    }
}

} // namespace
