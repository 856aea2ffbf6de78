// Golden page images: each score under tests/data is drawn the way
// `scvtool render` draws it and compared with its picture under
// tests/data/golden. A page that differs writes the actual image and a
// picture of the differences to golden_output beside the test program.
//
// SCORVANE_RENEW_GOLDEN=1 rewrites the pictures from what is drawn now
// instead of comparing (each test then reports itself skipped); look at
// every renewed picture before checking it in.

#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "platform/paths.h"
#include "render/gui/canvas.h"
#include "window/gui/score_window.h"
#include "render/gui/page_image.h"
#include "window/gui/page_render.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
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
};

// Two pixels differ when a channel differs by more than a faint shade, so
// that a change of anti-aliasing in the stave labels alone does not count.
constexpr int kShadeTolerance = 8;

bool Differs(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) > kShadeTolerance || std::abs(qGreen(a) - qGreen(b)) > kShadeTolerance
           || std::abs(qBlue(a) - qBlue(b)) > kShadeTolerance;
}

bool IsPaper(QRgb c) { return (c & 0xFFFFFF) == 0xFFFFFF; }

struct Comparison {
    long differing = 0;
    long inked = 0;   // pixels that carry ink in either image
    QRect box;        // bounding box of the differences
    QImage picture;   // the golden faint, the differences in colour
};

// Both images the same size. The picture shows the golden page in light
// grey, ink that is new in red, ink that went missing in blue and ink that
// changed colour in magenta.
Comparison Compare(const QImage& golden, const QImage& actual)
{
    Comparison c;
    c.picture = QImage(golden.size(), QImage::Format_RGB32);
    for (int y = 0; y < golden.height(); ++y) {
        const QRgb* g = reinterpret_cast<const QRgb*>(golden.constScanLine(y));
        const QRgb* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(c.picture.scanLine(y));
        for (int x = 0; x < golden.width(); ++x) {
            const bool goldenInk = !IsPaper(g[x]);
            const bool actualInk = !IsPaper(a[x]);
            if (goldenInk || actualInk)
                ++c.inked;
            if (!Differs(g[x], a[x])) {
                out[x] = goldenInk ? qRgb(200, 200, 200) : qRgb(255, 255, 255);
                continue;
            }
            ++c.differing;
            c.box |= QRect(x, y, 1, 1);
            out[x] = !goldenInk ? qRgb(230, 0, 0) : !actualInk ? qRgb(0, 0, 230) : qRgb(200, 0, 200);
        }
    }
    return c;
}

// The source tree, found from the resource folder of a build-tree program.
fs::path DataFolder() { return fs::path(platform::ResourceFolder()).parent_path() / "tests" / "data"; }

class GoldenPagesTest : public testing::TestWithParam<GoldenPage> {
protected:
    void SetUp() override
    {
        // What a fresh program has, whatever the tests before left.
        ResetScore();
        ResetDrawingColours();
        SetScoreWindowHooks({});
        SetPageDrawingHooks({});
        SetPageImageAllocationLimit(0);
        ScreenInfoFlags = 255;
        DebugOptions = {};
        EditMode = emNone;
        PrintMode = false;
        PrintToBitmap = 0;
        PrintOffsetX = PrintOffsetY = 0;
        DrawingEnabled = true;
    }
    void TearDown() override
    {
        PrintMode = false;
        ResetScore();
    }

    RecordingMessageBoxes boxes_;
};

TEST_P(GoldenPagesTest, PageMatchesItsGoldenImage)
{
    const GoldenPage& g = GetParam();
    const fs::path score = DataFolder() / g.score;
    const fs::path goldenFile = DataFolder() / "golden" / (std::string(g.name) + ".png");
    ASSERT_TRUE(fs::is_regular_file(score)) << score << " not found";

    const RenderedPage rendered = RenderScorePage(score.string(), g.page, g.print);
    ASSERT_TRUE(rendered.ok) << rendered.error;
    // A score that loads with a message has changed meaning.
    EXPECT_TRUE(boxes_.messages().empty()) << testing::PrintToString(boxes_.texts());
    const QImage actual = rendered.image.convertToFormat(QImage::Format_RGB32);

    const char* renew = std::getenv("SCORVANE_RENEW_GOLDEN");
    if (renew && std::string(renew) == "1") {
        fs::create_directories(goldenFile.parent_path());
        ASSERT_TRUE(actual.save(QString::fromStdString(goldenFile.string()), "PNG")) << goldenFile;
        GTEST_SKIP() << "renewed " << goldenFile.string();
    }

    QImage golden;
    ASSERT_TRUE(golden.load(QString::fromStdString(goldenFile.string()), "PNG"))
        << goldenFile << " cannot be read; SCORVANE_RENEW_GOLDEN=1 writes it";
    golden = golden.convertToFormat(QImage::Format_RGB32);

    const fs::path outputFolder = fs::path(platform::ProgramFolder()) / "golden_output";
    const fs::path actualFile = outputFolder / (std::string(g.name) + ".actual.png");
    const fs::path diffFile = outputFolder / (std::string(g.name) + ".diff.png");
    std::error_code ec;
    fs::remove(actualFile, ec);
    fs::remove(diffFile, ec);
    const auto writeActual = [&] {
        fs::create_directories(outputFolder);
        actual.save(QString::fromStdString(actualFile.string()), "PNG");
    };

    if (actual.size() != golden.size()) {
        writeActual();
        FAIL() << g.name << ": drawn " << actual.width() << " x " << actual.height() << ", golden "
               << golden.width() << " x " << golden.height() << "\n  actual: " << actualFile.string();
    }

    const Comparison c = Compare(golden, actual);
    // Within a thousandth of the page's ink: a lost note head or a glyph
    // moved by a pixel is well beyond it.
    const long allowed = std::max(4L, c.inked / 1000);
    if (c.differing > allowed) {
        writeActual();
        c.picture.save(QString::fromStdString(diffFile.string()), "PNG");
        ADD_FAILURE() << g.name << ": " << c.differing << " pixels differ (at most " << allowed << " of "
                      << c.inked << " inked), within x " << c.box.left() << ".." << c.box.right() << ", y "
                      << c.box.top() << ".." << c.box.bottom() << "\n  actual: " << actualFile.string()
                      << "\n  differences (red new, blue missing, magenta recoloured): " << diffFile.string();
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, GoldenPagesTest, testing::ValuesIn(kGoldenPages),
                         [](const testing::TestParamInfo<GoldenPage>& info) { return std::string(info.param.name); });

} // namespace
