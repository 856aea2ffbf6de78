#include "canvas_fixture.h"

#include "render/gui/styled_lines.h"
#include "model/program_settings.h"

#include <utility>
#include <vector>

namespace {

using StyledLineTest = CanvasTest;
using Runs = std::vector<std::pair<int, int>>;

// Runs of changed rows down column x.
Runs ColumnRuns(const QImage& image, int x)
{
    Runs out;
    for (int y = 0; y < image.height(); ++y) {
        if (PixelColour(image, x, y) == 0xFFFFFF)
            continue;
        if (!out.empty() && out.back().second == y - 1)
            out.back().second = y;
        else
            out.push_back({y, y});
    }
    return out;
}

TEST_F(StyledLineTest, EveryStyleDrawnByXorTwiceRestoresThePage)
{
    struct Line {
        int x1, y1, x2, y2;
    };
    const Line lines[] = {{10, 20, 150, 20}, {150, 40, 10, 40}, {30, 10, 30, 140},
                          {60, 140, 60, 10}, {10, 150, 180, 60}, {20, 30, 70, 130}};
    struct Style {
        int style;
        bool thick;
        int width;
    };
    const Style styles[] = {{lsSolid, false, 1}, {lsSolid, false, 3}, {lsDashed, false, 1}, {lsDashed, false, 2},
                            {lsWavy, false, 1},  {lsGapped, false, 2}, {lsSolid, true, 5}};
    Stripe(page_);
    const QImage before = page_.copy();
    for (const Style& s : styles)
        for (const Line& l : lines) {
            SCOPED_TRACE(testing::Message() << "style " << s.style << " from " << l.x1 << "," << l.y1);
            Canvas canvas(page_);
            DrawStyledLine(canvas, l.x1, l.y1, s.thick, true, settings.EditColour, s.style, 4, 9, s.width, l.y2, l.x2);
            EXPECT_FALSE(SameBytes(page_, before));
            DrawStyledLine(canvas, l.x1, l.y1, s.thick, true, settings.EditColour, s.style, 4, 9, s.width, l.y2, l.x2);
            EXPECT_TRUE(SameBytes(page_, before));
        }
}

TEST_F(StyledLineTest, UprightDashesCountFromTheStartAndEndInADash)
{
    // Dash 5, gap 5 down a column of 50 pixels, either way.
    struct Case {
        int y1, y2;
        Runs runs;
    };
    const Case cases[] = {
        // Downwards: four dashes 12.5 apart, both ends rounded halves to even
        // (12.5 -> 12, 17.5 -> 18; 37.5 -> 38, 42.5 -> 42), and a last dash up
        // from the far end.
        {10, 60, {{10, 14}, {22, 27}, {35, 39}, {48, 51}, {56, 60}}},
        // Upwards the count is negative: five dashes 10 apart from the start,
        // then the last one at the far end.
        {60, 10, {{10, 14}, {16, 20}, {26, 30}, {36, 40}, {46, 50}, {56, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y1);
        page_.fill(Qt::white);
        Canvas canvas(page_);
        DrawStyledLine(canvas, 50, c.y1, false, false, 0, lsDashed, 0, 0, 1, c.y2, 50);
        EXPECT_EQ(ColumnRuns(page_, 50), c.runs);
    }
}

TEST_F(StyledLineTest, ThickFlagOnlyForLevelOrUprightLines)
{
    // A slanted thick line is an ordinary wide pen line.
    auto draw = [&](bool thick, int x2, int y2) {
        page_.fill(Qt::white);
        Canvas canvas(page_);
        DrawStyledLine(canvas, 20, 20, thick, false, 0, lsSolid, 0, 0, 4, y2, x2);
        return page_.copy();
    };
    EXPECT_TRUE(SameBytes(draw(true, 120, 90), draw(false, 120, 90)));
    // An upright thick line is parallel one-pixel lines from -2 to +2.
    const QImage upright = draw(true, 20, 90);
    EXPECT_EQ(Bounds(Changed(upright)), QRect(QPoint(18, 20), QPoint(22, 89)));
    EXPECT_FALSE(SameBytes(upright, draw(false, 20, 90)));
}

TEST_F(StyledLineTest, WavyLinesInPrintFollowTheSameWave)
{
    // Print mode draws the wave with three times the points per hump; the
    // humps stay where the screen puts them.
    auto wave = [&](bool print) {
        page_.fill(Qt::white);
        Canvas canvas(page_);
        canvas.SetScale(print ? 3 : 1);
        DrawStyledLine(canvas, 10, 80, false, false, 0, lsWavy, 0, 40, 1, 80, 170);
        return Bounds(Changed(page_));
    };
    const QRect screen = wave(false), print = wave(true);
    EXPECT_EQ(screen, print);
    EXPECT_EQ(screen.top(), 80 - 13);   // amplitude 160 / (4 pi)
}

} // namespace
