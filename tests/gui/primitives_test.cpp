#include "canvas_fixture.h"

#include "render/gui/primitives.h"
#include "render/gui/styled_lines.h"
#include "model/program_settings.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using PrimitivesTest = CanvasTest;

TEST_F(PrimitivesTest, ScreenLinesFollowTheEndPointRule)
{
    DrawLine(Surface(), 10, 20, 30, 20, 1, settings.InkColour, false);
    EXPECT_EQ(Bounds(Changed(page_)), QRect(QPoint(10, 20), QPoint(29, 20)));

    // A hairline is one pixel wide; a slanted line is left out while
    // slanted lines are printed on their own.
    page_.fill(Qt::white);
    DrawLine(Surface(), 40, 10, 40, 30, -1, settings.InkColour, false);
    EXPECT_EQ(Bounds(Changed(page_)), QRect(QPoint(40, 10), QPoint(40, 29)));
    SlantedLinesInImage = 0;
    DrawLine(Surface(), 50, 10, 60, 30, 1, settings.InkColour, false);
    EXPECT_EQ(Changed(page_).size(), 20u);
    SlantedLinesInImage = 1;
}

TEST_F(PrimitivesTest, DirectLinesTwiceRestoreThePage)
{
    Stripe(page_);
    const QImage before = page_.copy();
    for (int pass = 0; pass < 2; ++pass) {
        DrawLine(Surface(), 5, 5, 150, 90, 1, settings.EditColour, true);
        DrawLine(Surface(), 20, 100, 120, 100, 3, settings.EditColour, true);
        DrawBox(Surface(), 30, 30, 60, 50, 1, settings.EditColour, true, false);
        DrawCircle(Surface(), 100, 60, 12, 1, settings.EditColour, true, true);
        DrawShape(Surface(), TDrawobjectData{0, 0, 0, 2, 30, 20}, 120, 20, settings.EditColour, true, false, false);
    }
    EXPECT_TRUE(SameBytes(page_, before));
}

TEST_F(PrimitivesTest, PrintLinesAreBandsAtThreeTimesAndBlackOnly)
{
    printing = true;
    DrawLine(Surface(), 10, 20, 30, 20, 1, 0x0000FF, false);   // not black: nothing
    EXPECT_TRUE(Changed(print_).empty());

    // Width 3 at y covers print rows 3y - 3 .. 3y + 5 (nine rows).
    DrawLine(Surface(), 10, 20, 30, 20, 3, 0, false);
    const QRect band = Bounds(Changed(print_));
    EXPECT_EQ(band.top(), 3 * 20 - 3 + OffY);
    EXPECT_EQ(band.bottom(), 3 * 20 + 5 + OffY);
    EXPECT_EQ(band.left(), 3 * (10 - 1) + 1 + OffX);
    EXPECT_EQ(band.right(), 3 * (30 + 2) + OffX);

    // A vertical hairline at x is the band 3x - 1 .. 3x + 1, moved one right.
    print_.fill(Qt::white);
    DrawLine(Surface(), 40, 10, 40, 30, -1, 0, false);
    const QRect hair = Bounds(Changed(print_));
    EXPECT_EQ(hair.left(), 3 * 40 + OffX);
    EXPECT_EQ(hair.right(), 3 * 40 + 1 + OffX);
    EXPECT_EQ(hair.top(), 30 + OffY);
    EXPECT_EQ(hair.bottom(), 90 - 1 + OffY);
    EXPECT_TRUE(Changed(page_).empty());
}

TEST_F(PrimitivesTest, PrintBandOfEqualEndsIsWidened)
{
    printing = true;
    FillPrintBand(Surface(), 30, 40, 30, 40);
    EXPECT_EQ(Bounds(Changed(print_)), QRect(QPoint(30 + OffX, 39 + OffY), QPoint(31 + OffX, 40 + OffY)));
}

TEST_F(PrimitivesTest, BoxesAndCirclesCoverTheirBoxes)
{
    DrawBox(Surface(), 10, 10, 20, 16, 1, settings.InkColour, false, true);
    EXPECT_EQ(Bounds(Changed(page_)), QRect(QPoint(10, 10), QPoint(19, 15)));
    EXPECT_EQ(Changed(page_).size(), 60u);

    page_.fill(Qt::white);
    DrawCircle(Surface(), 50, 50, 5, 1, settings.InkColour, false, false);
    const PixelSet ring = Changed(page_);
    EXPECT_EQ(Bounds(ring), QRect(QPoint(45, 45), QPoint(54, 54)));
    EXPECT_FALSE(ring.count({50, 50}));   // an outline only

    page_.fill(Qt::white);
    DrawDot(Surface(), 50, 50, 2, settings.InkColour);
    EXPECT_EQ(Bounds(Changed(page_)), QRect(QPoint(48, 48), QPoint(51, 51)));
}

TEST_F(PrimitivesTest, ShapesScaleOnSmallStavesUnlessWhite)
{
    // An outline circle of radius 8 on a small stave: radius 5.
    DrawShape(Surface(), TDrawobjectData{0, 0, 0, 0, 8, 0}, 60, 60, settings.InkColour, false, true, false);
    EXPECT_EQ(Bounds(Changed(page_)).width(), 10);

    // A white-filled circle keeps its radius, and on screen it is drawn in
    // the erase colour.
    page_.fill(Qt::white);
    const TDrawobjectData whiteCircle{1, 1, 0, 0, 8, 0};
    const std::uint8_t white = DrawShape(Surface(), whiteCircle, 60, 60, settings.InkColour, false, true, false);
    EXPECT_EQ(white, 1);
    EXPECT_EQ(Bounds(Changed(page_)).width(), 16);
    EXPECT_EQ(PixelColour(page_, 60, 60), settings.EraseColour);

    // A rectangle has its corner at the point; print returns 0.
    page_.fill(Qt::white);
    DrawShape(Surface(), TDrawobjectData{1, 0, 0, 2, 20, 10}, 30, 40, settings.InkColour, false, false, false);
    EXPECT_EQ(Bounds(Changed(page_)), QRect(QPoint(30, 40), QPoint(49, 49)));
    printing = true;
    EXPECT_EQ(DrawShape(Surface(), TDrawobjectData{1, 1, 0, 2, 20, 10}, 30, 40, settings.InkColour, false, false, false), 0);
}

TEST_F(PrimitivesTest, ErasingAShapeInPaperColourRemovesIt)
{
    const TDrawobjectData box{0, 0, 0, 1, 10, 0};
    DrawShape(Surface(), box, 60, 60, settings.InkColour, false, false, false);
    ASSERT_FALSE(Changed(page_).empty());
    DrawShape(Surface(), box, 60, 60, settings.PaperColour, false, false, false);
    EXPECT_TRUE(Changed(page_).empty());
}

TEST_F(PrimitivesTest, StyledLinesThickAndZeroLength)
{
    Canvas canvas(page_);
    DrawStyledLine(canvas, 10, 10, false, false, 0, lsSolid, 0, 0, 1, 10, 10);
    EXPECT_TRUE(Changed(page_).empty());

    // Thick with width 4: parallel lines at offsets -2..2, flat ends.
    DrawStyledLine(canvas, 10, 30, true, false, 0, lsSolid, 0, 0, 4, 30, 40);
    EXPECT_EQ(Bounds(Changed(page_)), QRect(QPoint(10, 28), QPoint(39, 32)));

    // Thick with width 2: one pen line two pixels wide.
    page_.fill(Qt::white);
    DrawStyledLine(canvas, 10, 60, true, false, 0, lsSolid, 0, 0, 2, 60, 40);
    EXPECT_EQ(Bounds(Changed(page_)).height(), 2);

    // An XOR line remembers its ends.
    DrawStyledLine(canvas, 1, 2, false, true, 0, lsSolid, 0, 0, 1, 4, 3);
    EXPECT_EQ(LastXorLine.x1, 1);
    EXPECT_EQ(LastXorLine.y2, 4);
    EXPECT_EQ(LastXorLine.x2, 3);
}

TEST_F(PrimitivesTest, DashedAndGappedLinesBreakWhereTheirStyleSays)
{
    // Runs of ink along row 10 of a line from x 0 to 50.
    auto runs = [&](int style, int p1, int p2) {
        page_.fill(Qt::white);
        Canvas canvas(page_);
        DrawStyledLine(canvas, 50, 10, false, false, 0, style, p1, p2, 1, 10, 0);   // drawn leftwards
        std::vector<std::pair<int, int>> out;
        for (int x = 0; x < PageW; ++x) {
            if (PixelColour(page_, x, 10) == 0xFFFFFF)
                continue;
            if (!out.empty() && out.back().second == x - 1)
                out.back().second = x;
            else
                out.push_back({x, x});
        }
        return out;
    };
    using Runs = std::vector<std::pair<int, int>>;
    // Dash 5, gap 5: four dashes 12.5 apart, both ends rounded halves to even
    // (12.5 -> 12, 17.5 -> 18; 37.5 -> 38, 42.5 -> 42), and one ending the line.
    EXPECT_EQ(runs(lsDashed, 0, 0), (Runs{{0, 4}, {12, 17}, {25, 29}, {38, 41}, {46, 50}}));
    // A gap of 10 in the middle.
    EXPECT_EQ(runs(lsGapped, 10, 0), (Runs{{0, 19}, {30, 49}}));
    // Dashes too long for the line: one solid line.
    EXPECT_EQ(runs(lsDashed, 5, 40), (Runs{{0, 49}}));
}

TEST_F(PrimitivesTest, WavyLineStartsWithARisingHump)
{
    Canvas canvas(page_);
    DrawStyledLine(canvas, 10, 50, false, false, 0, lsWavy, 0, 20, 1, 50, 70);   // three waves
    const PixelSet ink = Changed(page_);
    const QRect box = Bounds(ink);
    EXPECT_EQ(box.left(), 10);
    EXPECT_GE(box.right(), 68);
    // Amplitude L / (n pi) = 60 / (3 pi): about 6 either side.
    EXPECT_EQ(box.top(), 50 - 6);
    EXPECT_EQ(box.bottom(), 50 + 6);
    int firstAbove = 1000, firstBelow = 1000;
    for (const auto& [x, y] : ink) {
        if (y < 50)
            firstAbove = std::min(firstAbove, x);
        if (y > 50)
            firstBelow = std::min(firstBelow, x);
    }
    EXPECT_LT(firstAbove, firstBelow);
}

TEST_F(PrimitivesTest, AngledLinesPointDownForPositiveAngles)
{
    Canvas canvas(page_);
    DrawAngledLine(canvas, 50, 50, false, 0, 1, 9000, 10);   // straight down
    EXPECT_EQ(Bounds(Changed(page_)), QRect(QPoint(50, 50), QPoint(50, 59)));
    page_.fill(Qt::white);
    DrawAngledPageLine(Surface(), 50, 50, 10, false, 0, 1, 18000);   // to the left
    EXPECT_EQ(Bounds(Changed(page_)), QRect(QPoint(41, 50), QPoint(50, 50)));
}

TEST_F(PrimitivesTest, LineLegsFollowTheLeftEndWhateverTheDirection)
{
    TLineData line{};
    line.relx = -40;   // drawn leftwards
    line.leg = 6;
    line.legdir = 1;   // down
    line.wend = 2;     // the left end
    DrawLineEndDecoration(Surface(), 100, 50, line, false, false, settings.InkColour);
    // The leg hangs from the end point (60, 50), the left end.
    EXPECT_EQ(Bounds(Changed(page_)), QRect(QPoint(60, 50), QPoint(60, 55)));

    // Upright line drawn downwards: bit 1 means its lower end.
    page_.fill(Qt::white);
    line.relx = 0;
    line.rely = 30;
    line.legdir = 4;   // right
    DrawLineEndDecoration(Surface(), 100, 50, line, false, false, settings.InkColour);
    EXPECT_EQ(Bounds(Changed(page_)), QRect(QPoint(100, 80), QPoint(105, 80)));
}

TEST_F(PrimitivesTest, WarpedSegmentsAreOrdinaryWithoutAWarpRectangle)
{
    WarpRect.Clear();
    EXPECT_EQ(WarpX(37, 5), 37);
    DrawWarpedSegment(Surface(), 10, 10, 20, 10, 1, settings.InkColour, false);
    EXPECT_EQ(Bounds(Changed(page_)), QRect(QPoint(10, 10), QPoint(19, 10)));
    // An upright one is a single column: no stretch opened any beside it.
    page_.fill(Qt::white);
    DrawWarpedSegment(Surface(), 30, 10, 30, 20, 1, settings.InkColour, false);
    EXPECT_EQ(Bounds(Changed(page_)), QRect(QPoint(30, 10), QPoint(30, 19)));

    WarpRect.left = 0;
    WarpRect.right = 100;
    EXPECT_EQ(WarpX(0, 5), 0);
    EXPECT_EQ(WarpX(50, 5), 50);
    EXPECT_EQ(WarpX(25, 5), RoundHalfAway(100 * (0.5 - 0.7071068 * std::sqrt(0.25))));
    WarpRect.Clear();
    EXPECT_DOUBLE_EQ(SignedSqrt(-4), -2);
}

TEST_F(PrimitivesTest, PolygonsOfBeamsFillTheirOutline)
{
    DrawIntPolygon(Surface(), {QPoint(10, 10), QPoint(30, 10), QPoint(30, 14), QPoint(10, 14)}, settings.InkColour, false, true);
    // The rectangle form: (p1.x, p1.y + 1) to (p3.x + 1, p3.y).
    EXPECT_EQ(Bounds(Changed(page_)), QRect(QPoint(10, 11), QPoint(30, 13)));

    page_.fill(Qt::white);
    DrawTriangle(Surface(), 10, 10, 20, 10, 15, 20, 1, settings.InkColour, true);
    const QRect t = Bounds(Changed(page_));
    EXPECT_EQ(t.top(), 10);
    EXPECT_EQ(t.left(), 10);
    EXPECT_EQ(t.right(), 20);
}

} // namespace
