/*
 * Checks page measurements taken from a printer, the page record filled from them, and the width
 * of score text. A fake driver supplies fixed A4 figures and remembers the orientation it was
 * given; a fake text measurer gives certain letters widths of their own. The text measurer is
 * installed through a global setter, so the test that uses it clears it before its local object
 * goes.
 */
#include "model/frame.h"
#include "model/groups.h"
#include "model/services.h"

#include "score_fixture.h"

#include <string>

namespace {

// A printer with a 600 dpi A4 page (4961 x 7016 device pixels).
class FakePrinter : public PrinterDriver {
public:
    bool Read(bool landscape, PrinterPageMeasures& out) override
    {
        out = {600, 600, 4961, 7016, 100, 150, 120, 200};
        if (landscape) {
            std::swap(out.paperWidth, out.paperHeight);
            std::swap(out.offsetX, out.offsetY);
        }
        return readable;
    }
    void SetOrientation(bool landscape) override { orientation = landscape; }
    bool readable = true;
    bool orientation = false;
};

class CharacterWidths : public TextMetrics {
public:
    int TextWidth(const TFont&, std::string_view text) const override
    {
        int w = 0;
        // Only d and i stand out, at 7 and 3 against 5, so a total reveals which letters were
        // measured in place of the accidental codes.
        for (char c : text)
            w += c == 'd' ? 7 : c == 'i' ? 3 : 5;
        return w;
    }
};

} // namespace

TEST(PageMetrics, MeasuresInEveryUnit)
{
    FakePrinter printer;
    const FrameSettings settings;
    Tpagedata metrics(printer, settings);
    ASSERT_TRUE(metrics.Refresh());
    EXPECT_DOUBLE_EQ(metrics.Measure(0, 1), 8.268);   // 4961 / 600 = 8.26833
    EXPECT_DOUBLE_EQ(metrics.Measure(1, 1), 11.693);
    EXPECT_DOUBLE_EQ(metrics.Measure(2, 2), 150);
    // The first number picks the measure, the second the unit: 0 for millimetres, 1 for inches, 2
    // for device pixels. Here 100 / 600 * 25.4 is about 4.23 mm.
    EXPECT_NEAR(metrics.Measure(3, 0), 100.0 / 600 * 25.4, 1e-9);
    EXPECT_EQ(metrics.Measure(6, 1), 0);

    printer.readable = false;
    EXPECT_FALSE(metrics.Refresh());
}

TEST_F(ScoreTest, PageRecordFromThePrinter)
{
    FakePrinter printer;
    const FrameSettings settings;
    Tpagedata metrics(printer, settings);
    TPageRecord page;
    page.landscape = 1;
    page.facing = 1;
    page.gutter = 0.5;
    PageDataFromPrinter(metrics, page);
    EXPECT_TRUE(printer.orientation);
    EXPECT_DOUBLE_EQ(page.width, 11.693);
    EXPECT_DOUBLE_EQ(page.height, 8.268);
    EXPECT_DOUBLE_EQ(page.topMargin, 0.167);     // the offsets swap with the page
    EXPECT_DOUBLE_EQ(page.leftMargin, 0.25);
    EXPECT_DOUBLE_EQ(page.rightMargin, 0.2);
    EXPECT_DOUBLE_EQ(page.bottomMargin, 0.333);
    // The preset 0.5 is cleared, while landscape and facing are kept.
    EXPECT_EQ(page.gutter, 0);
    EXPECT_EQ(page.landscape, 1);
    EXPECT_EQ(page.facing, 1);
}

TEST(TextWidths, InTextAccidentalsAndSpacesMeasureAsLetters)
{
    TFont font;
    SetTextMetrics(nullptr);
    EXPECT_EQ(ScoreTextWidth(font, "abc"), 0);
    CharacterWidths widths;
    SetTextMetrics(&widths);
    EXPECT_EQ(ScoreTextWidth(font, "B\x1b"), 12);
    EXPECT_EQ(ScoreTextWidth(font, std::string("E\x1d\x1c\x1e", 4)), 5 + 7 + 7 + 3);
    SetTextMetrics(nullptr);
}
