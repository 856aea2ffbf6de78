#include "canvas_fixture.h"

#include "render/gui/canvas.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct LineCase {
    const char* what;
    int x1, y1, x2, y2;
    PixelSet expected;
};

TEST_F(CanvasTest, OnePixelLinesLeaveOutTheirLastPixel)
{
    const std::vector<LineCase> cases = {
        {"rightwards", 10, 10, 15, 10, {{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10}}},
        {"leftwards", 15, 10, 10, 10, {{15, 10}, {14, 10}, {13, 10}, {12, 10}, {11, 10}}},
        {"downwards", 20, 5, 20, 9, {{20, 5}, {20, 6}, {20, 7}, {20, 8}}},
        {"diagonal", 10, 10, 14, 14, {{10, 10}, {11, 11}, {12, 12}, {13, 13}}},
        {"shallow", 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
        {"a point", 30, 30, 30, 30, {}},
    };
    for (const LineCase& c : cases) {
        page_.fill(Qt::white);
        Canvas canvas(page_);
        canvas.SetPen(0, 1);
        canvas.Line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Changed(page_), c.expected) << c.what;
    }
}

TEST_F(CanvasTest, PolylineJoinsAreDrawnOnceSoXorKeepsThem)
{
    Canvas canvas(page_);
    canvas.SetPen(0xFFFFFF, 1, PenMode::Xor);   // white XOR white = black
    canvas.Polyline({QPoint(10, 10), QPoint(15, 10), QPoint(15, 15)});
    const PixelSet expected = {{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10},
                               {15, 10}, {15, 11}, {15, 12}, {15, 13}, {15, 14}};
    EXPECT_EQ(Changed(page_), expected);
}

TEST_F(CanvasTest, WidePensCoverTheirWidthAcrossAndRoundTheEnds)
{
    Canvas canvas(page_);
    canvas.SetPen(0, 3);
    canvas.Line(20, 20, 30, 20);
    const QRect box = Bounds(Changed(page_));
    EXPECT_EQ(box, QRect(QPoint(19, 19), QPoint(31, 21)));   // rows y-1..y+1, ends included

    page_.fill(Qt::white);
    canvas.SetPen(0, 2);
    canvas.Line(20, 40, 20, 50);
    const QRect two = Bounds(Changed(page_));
    EXPECT_EQ(two.width(), 2);
    EXPECT_EQ(two.top(), 39);
    EXPECT_EQ(two.bottom(), 50);
}

TEST_F(CanvasTest, RectangleCoversLeftToRightMinusOne)
{
    Canvas canvas(page_);
    canvas.SetPen(0, 1);
    canvas.SetBrush(0x0000FF);   // red
    canvas.Rectangle(10, 10, 15, 14);
    for (int y = 8; y < 16; ++y)
        for (int x = 8; x < 17; ++x) {
            const bool inBox = x >= 10 && x <= 14 && y >= 10 && y <= 13;
            const bool border = inBox && (x == 10 || x == 14 || y == 10 || y == 13);
            const Colour want = !inBox ? 0xFFFFFF : border ? 0 : 0x0000FF;
            EXPECT_EQ(PixelColour(page_, x, y), want) << x << "," << y;
        }

    // Without a pen the inside loses its last row and column.
    page_.fill(Qt::white);
    canvas.SetNullPen();
    canvas.Rectangle(10, 10, 15, 14);
    EXPECT_EQ(Bounds(Changed(page_)), QRect(QPoint(10, 10), QPoint(13, 12)));

    // A clear brush leaves the inside alone.
    page_.fill(Qt::white);
    canvas.SetPen(0, 1);
    canvas.SetClearBrush();
    canvas.Rectangle(10, 10, 15, 14);
    EXPECT_EQ(PixelColour(page_, 12, 12), 0xFFFFFFu);
    EXPECT_EQ(Changed(page_).size(), 14u);
}

TEST_F(CanvasTest, EllipseFillsItsBoxSymmetrically)
{
    Canvas canvas(page_);
    canvas.SetPen(0, 1);
    canvas.SetBrush(0);
    canvas.Ellipse(20, 30, 31, 37);
    const PixelSet ink = Changed(page_);
    EXPECT_EQ(Bounds(ink), QRect(QPoint(20, 30), QPoint(30, 36)));
    for (const auto& [x, y] : ink) {
        EXPECT_TRUE(ink.count({50 - x, y})) << x << "," << y;
        EXPECT_TRUE(ink.count({x, 66 - y})) << x << "," << y;
    }
    // The corners of the box stay paper.
    EXPECT_FALSE(ink.count({20, 30}));
    EXPECT_FALSE(ink.count({30, 36}));
}

TEST_F(CanvasTest, PolygonFillKeepsTopLeftEdgesOnly)
{
    Canvas canvas(page_);
    canvas.SetNullPen();
    canvas.SetBrush(0);
    canvas.Polygon({QPoint(10, 10), QPoint(20, 10), QPoint(20, 15), QPoint(10, 15)});
    EXPECT_EQ(Bounds(Changed(page_)), QRect(QPoint(10, 10), QPoint(19, 14)));

    // With a pen the outline takes in the right and bottom edges.
    page_.fill(Qt::white);
    canvas.SetPen(0, 1);
    canvas.Polygon({QPoint(10, 10), QPoint(20, 10), QPoint(20, 15), QPoint(10, 15)});
    EXPECT_EQ(Bounds(Changed(page_)), QRect(QPoint(10, 10), QPoint(20, 15)));
}

TEST_F(CanvasTest, XorAndNotXorPensTwiceRestoreTheImage)
{
    Stripe(page_);
    const QImage before = page_.copy();
    for (PenMode mode : {PenMode::Xor, PenMode::NotXor}) {
        Canvas canvas(page_);
        canvas.SetPen(0x3366CC, 1, mode);
        canvas.SetBrush(0x55AA11);
        for (int pass = 0; pass < 2; ++pass) {
            canvas.Line(3, 4, 120, 77);
            canvas.Rectangle(30, 30, 80, 60);
            canvas.Ellipse(50, 20, 90, 70);
            canvas.SetPen(0x3366CC, 4, mode);
            canvas.Line(10, 100, 150, 110);
            canvas.SetPen(0x3366CC, 1, mode);
        }
        EXPECT_TRUE(SameBytes(page_, before));
    }
}

TEST_F(CanvasTest, PenModesCombineWithTheTarget)
{
    struct Case {
        PenMode mode;
        Colour pen, under, want;
    };
    const Case cases[] = {
        {PenMode::Copy, 0x0000FF, 0x00FF00, 0x0000FF},
        {PenMode::Mask, 0x0000FF, 0xFFFFFF, 0x0000FF},   // red on white
        {PenMode::Mask, 0x0000FF, 0x000000, 0x000000},   // black stays black
        {PenMode::Xor, 0x0000FF, 0xFFFFFF, 0xFFFF00},
        {PenMode::NotXor, 0x0000FF, 0xFFFFFF, 0x0000FF},   // shows the colour on white
    };
    for (const Case& c : cases) {
        page_.fill(ToQRgb(c.under));
        Canvas canvas(page_);
        canvas.SetPen(c.pen, 1, c.mode);
        canvas.Line(5, 5, 6, 5);
        EXPECT_EQ(PixelColour(page_, 5, 5), c.want) << int(c.mode);
        // The unused byte of the pixel stays 0xFF.
        EXPECT_EQ(qAlpha(reinterpret_cast<const QRgb*>(page_.constScanLine(5))[5]), 255);
    }
}

TEST_F(CanvasTest, CellCopiesColourTheInkAndLeaveTheRest)
{
    glyphs::GlyphCell cell;
    cell.width = 4;
    cell.height = 3;
    cell.bits = {1, 0, 0, 1,
                 0, 1, 1, 0,
                 1, 0, 0, 1};
    page_.fill(ToQRgb(0x40A080));
    const QRect full(0, 0, 4, 3);
    const QRect at(10, 10, 4, 3);
    StretchCellBlt(page_, cell, full, at, RasterOp::SrcAnd, 0, 0xFFFFFF);
    StretchCellBlt(page_, cell, full, at, RasterOp::SrcPaint, 0x0000FF, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelColour(page_, 10 + x, 10 + y), cell.ink(x, y) ? 0x0000FFu : 0x40A080u);

    // A shrunk copy keeps every ink pixel (one-pixel lines survive).
    glyphs::GlyphCell thin;
    thin.width = 8;
    thin.height = 8;
    thin.bits.assign(64, 0);
    for (int y = 0; y < 8; ++y)
        thin.bits[std::size_t(y * 8 + 3)] = 1;
    const glyphs::GlyphCell small = StretchCell(thin, QRect(), 5, 5);
    int inkColumns = 0;
    for (int x = 0; x < 5; ++x)
        inkColumns += small.ink(x, 2) ? 1 : 0;
    EXPECT_EQ(inkColumns, 1);
    for (int y = 0; y < 5; ++y)
        EXPECT_TRUE(small.ink(2, y)) << y;   // source column 3 of 8
}

// The ink of a target of any format: for the one-bit print image its black
// pixels, else the pixels that are not white.
PixelSet InkOf(const QImage& image)
{
    PixelSet out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                out.insert({x, y});
    return out;
}

TEST_F(CanvasTest, LinesAndFillsClipAtTheEdgesAlikeOnEveryTarget)
{
    // 32-bit and one-bit targets are painted straight; any other format
    // goes through a coverage map and the painter, which serves as the
    // reference.
    struct Case {
        const char* what;
        int x1, y1, x2, y2;
        bool fill;
    };
    const Case cases[] = {
        {"rightwards off the left edge", -5, 3, 10, 3, false},
        {"leftwards off the right edge", 60, 7, 40, 7, false},
        {"down off the top", 9, -8, 9, 6, false},
        {"up off the bottom", 12, 60, 12, 30, false},
        {"steep, across a corner", -3, -9, 7, 20, false},
        {"shallow, off the right", 30, 10, 70, 19, false},
        {"above the image", 5, -1, 30, -1, false},
        {"fill over the right edge", 40, 20, 70, 25, true},
        {"fill over the top-left corner", -4, -4, 3, 2, true},
    };
    for (const Case& c : cases) {
        QImage reference(48, 40, QImage::Format_ARGB32);
        QImage page(48, 40, QImage::Format_RGB32);
        QImage mono = OneBitPrintImage(48, 40);
        for (QImage* image : {&reference, &page, &mono}) {
            ClearToWhite(*image);
            Canvas canvas(*image);
            canvas.SetPen(0x000000, 1);
            if (c.fill)
                canvas.FillRect(c.x1, c.y1, c.x2, c.y2, 0x000000);
            else
                canvas.Line(c.x1, c.y1, c.x2, c.y2);
        }
        const PixelSet want = InkOf(reference);
        EXPECT_EQ(InkOf(page), want) << c.what;
        EXPECT_EQ(InkOf(mono), want) << c.what;
    }
}

// Pixels a pen of width w paints along (x1, y1)..(x2, y2) on a target of
// the given size, worked out pixel by pixel from what a wide pen covers:
// every pixel whose centre lies nearer than w/2 to the segment, an even
// width half a pixel further up and left.
PixelSet WidePenPixels(int x1, int y1, int x2, int y2, int w, int width, int height)
{
    const double shift = w % 2 == 0 ? -0.5 : 0.0;
    const double ax = x1 + shift, ay = y1 + shift, bx = x2 + shift, by = y2 + shift;
    const double r = w / 2.0 - 1e-9;
    PixelSet out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = bx - ax, dy = by - ay;
            const double len2 = dx * dx + dy * dy;
            const double t = std::clamp(len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0, 0.0, 1.0);
            const double ex = ax + t * dx - x, ey = ay + t * dy - y;
            if (std::sqrt(ex * ex + ey * ey) < r)
                out.insert({x, y});
        }
    return out;
}

TEST_F(CanvasTest, WidePensPaintEveryPixelNearerThanHalfTheirWidthOnEveryTarget)
{
    // Upright and level strokes (stems, bands) of every width from 2 and
    // many lengths, both ways, at every bit of a byte and over each edge of
    // the image, a dot, and a few slanted ones; drawn with LineTo and as a
    // polyline, on the page image, the print image and the painter's
    // reference; an XOR pen drawn twice leaves the target as it was.
    constexpr int W = 44, H = 36;
    struct Segment {
        int x1, y1, x2, y2;
    };
    std::vector<Segment> segments;
    for (int length : {0, 1, 2, 3, 5, 8, 13, 30})
        for (const QPoint at : {QPoint(0, 0), QPoint(5, 9), QPoint(13, 2), QPoint(22, 17), QPoint(-3, 20),
                                QPoint(40, -4), QPoint(31, 33), QPoint(-2, -6), QPoint(7, 38)}) {
            segments.push_back({at.x(), at.y(), at.x(), at.y() + length});
            segments.push_back({at.x(), at.y() + length, at.x(), at.y()});
            segments.push_back({at.x(), at.y(), at.x() + length, at.y()});
            segments.push_back({at.x() + length, at.y(), at.x(), at.y()});
        }
    for (const Segment s : {Segment{3, 4, 30, 9}, Segment{20, 2, 14, 31}, Segment{-4, 30, 50, -2}})
        segments.push_back(s);
    for (int w = 2; w <= 11; ++w)
        for (const Segment& s : segments) {
            const PixelSet want = WidePenPixels(s.x1, s.y1, s.x2, s.y2, w, W, H);
            const std::string what = std::to_string(s.x1) + "," + std::to_string(s.y1) + " to " +
                                     std::to_string(s.x2) + "," + std::to_string(s.y2) + " width " +
                                     std::to_string(w);
            QImage reference(W, H, QImage::Format_ARGB32);
            QImage page(W, H, QImage::Format_RGB32);
            QImage mono = OneBitPrintImage(W, H);
            for (QImage* image : {&reference, &page, &mono}) {
                ClearToWhite(*image);
                Canvas canvas(*image);
                canvas.SetPen(0x000000, w);
                canvas.Line(s.x1, s.y1, s.x2, s.y2);
                EXPECT_EQ(InkOf(*image), want) << what;
                QImage joined(W, H, image->format());
                if (image->format() == QImage::Format_Mono)
                    joined = OneBitPrintImage(W, H);
                ClearToWhite(joined);
                Canvas polyline(joined);
                polyline.SetPen(0x000000, w);
                polyline.Polyline({QPoint(s.x1, s.y1), QPoint(s.x2, s.y2)});
                EXPECT_EQ(InkOf(joined), want) << what << " as a polyline";
                if (joined.format() == QImage::Format_Mono) {
                    for (int y = 0; y < H; ++y)
                        for (int i = 0; i < joined.bytesPerLine(); ++i)
                            joined.scanLine(y)[i] = uchar(i * 37 + y * 11);
                } else {
                    Stripe(joined);
                }
                const QImage before = joined.copy();
                polyline.SetPen(0x3366CC, w, PenMode::Xor);
                polyline.Line(s.x1, s.y1, s.x2, s.y2);
                polyline.Line(s.x1, s.y1, s.x2, s.y2);
                EXPECT_TRUE(SameBytes(joined, before)) << what << " XOR twice";
            }
        }
}

TEST_F(CanvasTest, RectanglesAndBandsFillAlikeOnEveryTarget)
{
    // Filled and outlined rectangles with pens of widths 0 to 4 and bands
    // of every width up to 70 pixels starting at every bit of a byte, some
    // over the edges of the image, up to the end of its rows: the page
    // image and the print image are painted straight, any other format
    // through a coverage map and the painter, the reference.
    constexpr int W = 205, H = 24;
    struct Shape {
        int left, top, right, bottom;
        int pen;         // width; 0 for none
        bool brush;      // filled
        Colour inside;   // the brush's colour
        bool fill;       // FillRect rather than Rectangle
    };
    std::vector<Shape> shapes;
    for (int width = 1; width <= 70; width += 3)
        for (int left = -9; left + width <= W + 9; left += 7 + width % 5)
            shapes.push_back({left, 2 + left % 5, left + width, 14 + width % 9, 0, true, 0, true});
    for (int pen = 0; pen <= 4; ++pen)
        for (const QRect r : {QRect(QPoint(10, 4), QPoint(40, 18)), QRect(QPoint(-3, -2), QPoint(7, 30)),
                              QRect(QPoint(197, 3), QPoint(260, 9)), QRect(QPoint(60, 5), QPoint(62, 20)),
                              QRect(QPoint(80, 10), QPoint(120, 11)), QRect(QPoint(130, 6), QPoint(131, 7))})
            for (const bool brush : {false, true})
                for (const Colour inside : {Colour(0), Colour(0x0000FF)})
                    shapes.push_back({r.left(), r.top(), r.right(), r.bottom(), pen, brush, inside, false});
    for (const Shape& c : shapes) {
        const std::string what = std::to_string(c.left) + "," + std::to_string(c.top) + " to " +
                                 std::to_string(c.right) + "," + std::to_string(c.bottom) + " pen " +
                                 std::to_string(c.pen) + (c.brush ? " filled" : "") + (c.fill ? " band" : "");
        QImage reference(W, H, QImage::Format_ARGB32);
        QImage page(W, H, QImage::Format_RGB32);
        QImage mono = OneBitPrintImage(W, H);
        for (QImage* image : {&reference, &page, &mono}) {
            ClearToWhite(*image);
            Canvas canvas(*image);
            if (c.fill) {
                canvas.FillRect(c.left, c.top, c.right, c.bottom, 0x000000);
                continue;
            }
            if (c.pen == 0)
                canvas.SetNullPen();
            else
                canvas.SetPen(0x000000, c.pen);
            if (c.brush)
                canvas.SetBrush(c.inside);
            else
                canvas.SetClearBrush();
            canvas.Rectangle(c.left, c.top, c.right, c.bottom);
        }
        EXPECT_TRUE(SameBytes(page, reference.convertToFormat(QImage::Format_RGB32))) << what;
        EXPECT_EQ(InkOf(mono), InkOf(reference)) << what;
    }
}

TEST_F(CanvasTest, AMonochromePaletteKeepsWhatTheBitmapShows)
{
    // A page image, a one-bit bitmap whose bit 0 is white and a grey
    // picture: each becomes black and white in the order the one-bit
    // drawing rules read, showing the same ink.
    QImage page(40, 30, QImage::Format_RGB32);
    QImage whiteFirst(40, 30, QImage::Format_Mono);
    whiteFirst.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (QImage* image : {&page, &whiteFirst}) {
        ClearToWhite(*image);
        Canvas canvas(*image);
        canvas.SetPen(0x000000, 1);
        canvas.Line(2, 3, 35, 25);
        canvas.FillRect(30, 2, 38, 9, 0x000000);
    }
    QImage grey(40, 30, QImage::Format_RGB32);
    grey.fill(qRgb(200, 200, 200));
    for (int x = 5; x < 20; ++x)
        grey.setPixel(x, 10, qRgb(60, 60, 60));
    const PixelSet greyInk = [] {
        PixelSet ink;
        for (int x = 5; x < 20; ++x)
            ink.insert({x, 10});
        return ink;
    }();
    struct Case {
        const char* what;
        QImage image;
        PixelSet ink;
    };
    const PixelSet drawn = InkOf(page);
    ASSERT_FALSE(drawn.empty());
    for (Case c : {Case{"page image", page, drawn}, Case{"white bit 0", whiteFirst, drawn},
                   Case{"grey picture", grey, greyInk}}) {
        SetMonochromePalette(c.image);
        EXPECT_EQ(c.image.format(), QImage::Format_Mono) << c.what;
        EXPECT_EQ(c.image.colorTable(), (QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)})) << c.what;
        EXPECT_EQ(c.image.size(), QSize(40, 30)) << c.what;
        EXPECT_EQ(InkOf(c.image), c.ink) << c.what;
    }
    QImage fresh = OneBitPrintImage(40, 30);
    ClearToWhite(fresh);
    EXPECT_TRUE(InkOf(fresh).empty());
}

TEST_F(CanvasTest, CellCopiesByInkRunsMatchThePixelCopyAtEveryAlignment)
{
    // Runs that start and end at every bit of a byte, a row without ink and
    // a pixel alone, copied at every bit of a byte on a narrow and a wide
    // target; a cell whose ink fills most of a word, at every bit of a byte
    // and up to the end of the rows; and a cell wider than 64 pixels with a margin round its
    // ink, copied at every bit of a byte and of a word, whole and cut at
    // every edge, up to the end of the rows.
    glyphs::GlyphCell small;
    small.width = 21;
    small.height = 5;
    small.bits = {1, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1,
                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                  0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0};
    glyphs::GlyphCell wide;
    wide.width = 83;
    wide.height = 9;
    wide.bits.assign(std::size_t(wide.width * wide.height), 0);
    for (int y = 2; y < 8; ++y)
        for (int x = 3; x < 80; ++x)
            wide.bits[std::size_t(y * wide.width + x)] = (x * 7 + y * 3) % 5 < 2 || y == 4 || x == 66;
    glyphs::GlyphCell broad;   // ink 62 pixels wide: into a ninth byte from the third bit of a byte on
    broad.width = 66;
    broad.height = 4;
    broad.bits.assign(std::size_t(broad.width * broad.height), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 1; x <= 62; ++x)
            broad.bits[std::size_t(y * broad.width + x)] = x == 1 || x == 62 || (x + y) % 3 == 0;
    struct Case {
        const glyphs::GlyphCell* cell;
        int size;   // of the square target
        std::vector<QPoint> places;
    };
    std::vector<QPoint> widePlaces;
    for (int x = -5; x <= 70; x += 3)
        widePlaces.emplace_back(x, x % 11);
    for (const QPoint at : {QPoint(-81, 4), QPoint(117, 3), QPoint(118, 150), QPoint(119, -7), QPoint(190, 0)})
        widePlaces.push_back(at);
    const Case cases[] = {
        {&small, 40, {{0, 0}, {1, 3}, {2, 4}, {3, 7}, {4, 0}, {5, 9}, {6, 2}, {7, 1}, {8, 8}, {9, 1}, {15, 0},
                      {-6, 2}, {-20, 0}, {30, -3}, {35, 36}}},
        {&small, 200, {{0, 0}, {1, 3}, {2, 4}, {3, 7}, {4, 0}, {5, 9}, {6, 2}, {7, 1}, {100, 50}, {150, 190},
                       {170, 20}, {179, 60}, {185, 100}}},
        {&broad, 200, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {100, 9}, {129, 20},
                       {131, 30}, {133, 40}, {134, 50}, {141, 60}}},
        {&wide, 200, widePlaces},
    };
    for (const Case& c : cases) {
        const glyphs::GlyphCell& plain = *c.cell;
        glyphs::GlyphCell indexed = plain;
        indexed.IndexRuns();
        ASSERT_TRUE(indexed.HasRuns());
        ASSERT_FALSE(plain.HasRuns());
        for (const QPoint at : c.places) {
            for (const bool oneBit : {false, true}) {
                QImage byPixel =
                    oneBit ? OneBitPrintImage(c.size, c.size) : QImage(c.size, c.size, QImage::Format_RGB32);
                const std::string where = std::to_string(plain.width) + " at " + std::to_string(at.x()) + "," +
                                          std::to_string(at.y()) + (oneBit ? " one-bit" : "");
                // White ink shows on a page with black on it.
                if (oneBit) {
                    for (int y = 0; y < c.size; ++y)
                        for (int i = 0; i < byPixel.bytesPerLine(); ++i)
                            byPixel.scanLine(y)[i] = uchar(i * 37 + y * 11);
                } else {
                    Stripe(byPixel);
                }
                QImage whiteByRun = byPixel.copy();
                InkBlt(byPixel, plain, at, 0xFFFFFF);
                InkBlt(whiteByRun, indexed, at, 0xFFFFFF);
                EXPECT_TRUE(SameBytes(whiteByRun, byPixel)) << where << " white";
                ClearToWhite(byPixel);
                QImage byRun = byPixel.copy();
                InkBlt(byPixel, plain, at, 0x0000C0);
                InkBlt(byRun, indexed, at, 0x0000C0);
                EXPECT_TRUE(SameBytes(byRun, byPixel)) << where;
                PixelSet inside;
                for (const auto& p : CellInk(plain, at.x(), at.y()))
                    if (p.first >= 0 && p.second >= 0 && p.first < c.size && p.second < c.size)
                        inside.insert(p);
                EXPECT_EQ(InkOf(byRun), inside) << where;
            }
        }
    }
}

TEST_F(CanvasTest, MulDivRoundsHalvesAwayFromZero)
{
    struct Case {
        int a, b, c, want;
    };
    const Case cases[] = {{64, 5, 8, 40}, {41, 5, 8, 26}, {4, 5, 8, 3}, {-4, 5, 8, -3}, {3, 5, 8, 2},
                          {-3, 5, 8, -2}, {12, 5, 8, 8}, {7, 1, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_EQ(RoundHalfAway(2.49), 2);
}

} // namespace
