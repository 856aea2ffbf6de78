// Golden page images: each score under tests/data is drawn the way
// `scvtool render` draws it and compared with its picture under
// tests/data/golden. A page that differs writes the actual image and a
// picture of the differences to golden_output beside the test program.
//
// SCORVANE_RENEW_GOLDEN=1 rewrites the pictures from what is drawn now
// instead of comparing (each test then reports itself skipped); look at
// every renewed picture before checking it in.

#include "gui/golden_image.h"

#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "platform/paths.h"
#include "render/gui/banded_print.h"
#include "render/gui/canvas.h"
#include "render/gui/surface.h"
#include "render/gui/primitives.h"
#include "window/gui/score_window.h"
#include "render/gui/page_image.h"
#include "window/gui/page_render.h"
#include "window/gui/print_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct GoldenPage {
    const char* name;    // the picture's name and the test's
    const char* score;   // under tests/data
    int page;
    bool print;
};

void PrintTo(const GoldenPage& page, std::ostream* os) { *os << page.name; }

const GoldenPage kGoldenPages[] = {
    // Clefs, keys, times, notes, chords, rests, accidentals, articulations.
    {"notation_p1", "notation.scv", 1, false},
    {"notation_p1_print", "notation.scv", 1, true},
    // A braced piano system, a small stave over a normal one, a small stave
    // alone, a one-line percussion stave.
    {"systems_p1", "systems.scv", 1, false},
    // Stave names, bar numbers at the stave starts and the score's texts.
    {"texts_p1", "texts.scv", 1, false},
    // Systems that overflow onto a second page.
    {"two_pages_p1", "two_pages.scv", 1, false},
    {"two_pages_p2", "two_pages.scv", 2, false},
    // Beams with hooks and tremolos, a mixed-stem group, ties (also across a
    // system break), every bar-line style, slurs, lines with legs and an
    // arrowhead in each line style, hairpins and shapes.
    {"engraving_p1", "engraving.scv", 1, false},
    {"engraving_p1_print", "engraving.scv", 1, true},
    // The texts of a song over two pages, printed: the header and footer
    // bands with the page's number and count, the page number at the top
    // right of the second page only, titles, lyrics and chord names.
    {"score_texts_p1_print", "regression/score_texts.scv", 1, true},
    {"score_texts_p2_print", "regression/score_texts.scv", 2, true},
    {"score_texts_p2", "regression/score_texts.scv", 2, false},
};

// The source tree, found from the resource folder of a build-tree program.
fs::path DataFolder() { return fs::path(platform::ResourceFolder()).parent_path() / "tests" / "data"; }

class GoldenPagesTest : public testing::TestWithParam<GoldenPage> {
protected:
    // The settings the pages are drawn with.
    FrameSettings settings_;

    void SetUp() override { ResetDrawingState(); }
    void TearDown() override
    {
    }

    RecordingMessageBoxes boxes_;
};

TEST_P(GoldenPagesTest, PageMatchesItsGoldenImage)
{
    const GoldenPage& g = GetParam();
    const fs::path score = DataFolder() / g.score;
    const fs::path goldenFile = DataFolder() / "golden" / (std::string(g.name) + ".png");
    ASSERT_TRUE(fs::is_regular_file(score)) << score << " not found";

    const RenderedPage rendered = RenderScorePage(settings_, score.string(), g.page, g.print);
    ASSERT_TRUE(rendered.ok) << rendered.error;
    // A score that loads with a message has changed meaning.
    EXPECT_TRUE(boxes_.messages().empty()) << testing::PrintToString(boxes_.texts());
    ExpectPageMatchesGolden(rendered.image, goldenFile, g.name);
}

// The print run draws into a one-bit image: every golden print page drawn
// that way is, pixel for pixel, the 32-bit drawing as the printer gets it.
TEST_F(GoldenPagesTest, OneBitPrintImageHoldsThePrintedPage)
{
    for (const GoldenPage& g : kGoldenPages) {
        if (!g.print)
            continue;
        const fs::path score = DataFolder() / g.score;
        const RenderedPage rendered = RenderScorePage(settings_, score.string(), g.page, true);
        ASSERT_TRUE(rendered.ok) << rendered.error;
        const QImage expected = OneBitImage(rendered.image);

        // Drawn with the text measures the program installs, as the first.
        OffscreenDrawing drawing;
        auto window = std::make_unique<TMDIChild>(settings_);
        window->SetFileName(score.string());
        ASSERT_TRUE(window->LoadScore()) << g.name;
        QImage& target = window->PageImage().PrintBitmapImage();
        target = OneBitPrintImage(expected.width(), expected.height());
        target.fill(0u);   // black: drawing must clear it first
        PrintToBitmap = 1;
        DrawPrintPage(window->EditedScore(), window->PageImage(), g.page);
        PrintToBitmap = 0;
        PageLinesInImage = 0;

        ASSERT_EQ(target.depth(), 1);
        long differing = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                differing += expected.pixelIndex(x, y) != target.pixelIndex(x, y);
        EXPECT_EQ(differing, 0) << g.name;
        window.reset();
    }
}

// The left end of a bracketed system stands where the screen shows it when
// printed at three times the scale: the bracket and the clef beside it keep
// their places, so the bracket covers in print only what it covers on screen.
TEST_F(GoldenPagesTest, PrintKeepsTheStaveStartsOfTheScreen)
{
    const std::string score = (DataFolder() / "texts.scv").string();
    const RenderedPage screen = RenderScorePage(settings_, score, 1, false);
    const RenderedPage print = RenderScorePage(settings_, score, 1, true);
    ASSERT_TRUE(screen.ok && print.ok) << screen.error << print.error;
    auto ink = [](const QImage& image, int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 128;
    };
    // The first row that is ink across half the page: the top line of the
    // first stave.
    auto topLine = [&](const QImage& image) {
        for (int y = 0; y < image.height(); ++y) {
            int count = 0;
            for (int x = 0; x < image.width(); ++x)
                count += ink(image, x, y);
            if (count > image.width() / 2)
                return y;
        }
        return -1;
    };
    const int screenTop = topLine(screen.image), printTop = topLine(print.image);
    ASSERT_GE(screenTop, 0);
    ASSERT_GE(printTop, 0);
    // The columns of the stave's first 60 pixels, between its outer lines.
    int mismatches = 0;
    for (int y = screenTop + 2; y < screenTop + 31; ++y)
        for (int x = 0; x < 60; ++x) {
            const int py = printTop + 3 * (y - screenTop) + 1;
            bool near = false;
            for (int dx = -4; dx <= 6 && !near; ++dx)
                near = ink(print.image, 3 * x + dx, py);
            if (ink(screen.image, x, y) && !near)
                ++mismatches;
            const bool onScreen = ink(screen.image, x - 1, y) || ink(screen.image, x, y) || ink(screen.image, x + 1, y);
            if (ink(print.image, 3 * x + 1, py) && !onScreen)
                ++mismatches;
        }
    EXPECT_LE(mismatches, 12);
}

INSTANTIATE_TEST_SUITE_P(Pages, GoldenPagesTest, testing::ValuesIn(kGoldenPages),
                         [](const testing::TestParamInfo<GoldenPage>& info) { return std::string(info.param.name); });

} // namespace
