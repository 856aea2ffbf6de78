#include "canvas_fixture.h"

#include "render/gui/dispatch.h"
#include "render/gui/draw_lines.h"
#include "render/gui/primitives.h"
#include "model/program_settings.h"

#include <QPainter>

#include <algorithm>

namespace {

class DrawLinesTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        SlantedLinesInImage = 1;
        PageLinesInImage = 0;
        // 60 dots per inch on a 10 x 12 inch page with inch margins and
        // half-inch header and footer: the music area is 480 x 540 dots
        // for a page image of 160 x 180, three dots a pixel; the printer
        // cannot print its first 6 dots across and 12 down.
        placement_.dpiX = placement_.dpiY = 60;
        placement_.offsetX = 6;
        placement_.offsetY = 12;
        TPageRecord& p = placement_.page;
        p.width = 10;
        p.height = 12;
        p.leftMargin = p.rightMargin = p.topMargin = p.bottomMargin = 1;
        p.headerMargin = p.footerMargin = 0.5;
        placement_.imageWidth = 160;
        placement_.imageHeight = 180;
        printer_ = QImage(600, 720, QImage::Format_RGB32);
        printer_.fill(Qt::white);
        MakeStave(1, 100, 1);
        MakeStave(2, 100, 2);
    }
    void TearDown() override
    {
        SlantedLinesInImage = 1;
        PageLinesInImage = 0;
        CanvasTest::TearDown();
    }

    TStave& MakeStave(int n, int sy, int page)
    {
        TStave& s = AllocateStave(score, n);
        s.pagen = std::uint16_t(page);
        s.lines = 5;
        s.sy = sy;
        score.NStaves = std::max<std::uint16_t>(score.NStaves, std::uint16_t(n));
        return s;
    }

    TScoreObject& Add(int stave, TObjectType type, int x, int y)
    {
        TStave& s = score.Stave(stave);
        TScoreObject& o = s.objects[++s.nobj];
        ClearObject(o);
        o.typ = type;
        o.x = std::int16_t(x);
        o.y = y;
        return o;
    }

    TScoreObject& AddLine(int stave, int x, int y, int relx, int rely, int ldep, int ltyp = 0)
    {
        TScoreObject& o = Add(stave, otLine, x, y);
        o.line.relx = std::int16_t(relx);
        o.line.rely = std::int16_t(rely);
        o.line.ldep = std::uint8_t(ldep);
        o.line.ltyp = std::uint8_t(ltyp);
        return o;
    }

    void PrintLines(int page)
    {
        QPainter painter(&printer_);
        PrintPageLines(score, painter, placement_, page);
    }

    bool Ink(int x, int y) const { return qGray(printer_.pixel(x, y)) < 128; }

    TPrintPlacement placement_;
    QImage printer_;
};

TEST_F(DrawLinesTest, PagePointsLandOnTheSheetByMarginsAndPrinterEdges)
{
    EXPECT_EQ(PrintAreaOffsets(placement_, 0, 0, false), QPoint(54, 78));
    EXPECT_EQ(PrintAreaOffsets(placement_, 10, 20, false), QPoint(84, 138));
    EXPECT_DOUBLE_EQ(DotsPerPixel(placement_), 3.0);
    // Page-level objects stand below the top margin, not below the header.
    EXPECT_EQ(PageLevelOffsets(placement_, 0, 0, false), QPoint(54, 48));

    // Facing pages: the even (left) page has no gutter on its left.
    placement_.page.facing = 1;
    placement_.page.gutter = 0.5;
    EXPECT_TRUE(IsLeftPage(placement_.page, 2));
    EXPECT_FALSE(IsLeftPage(placement_.page, 3));
    EXPECT_EQ(PrintAreaOffsets(placement_, 0, 0, IsLeftPage(placement_.page, 2)).x(), 54);
    EXPECT_EQ(PrintAreaOffsets(placement_, 0, 0, IsLeftPage(placement_.page, 3)).x(), 84);
}

TEST_F(DrawLinesTest, SlantedSolidLinesAndHairpinsArePrintedOnTheSheet)
{
    AddLine(1, 10, 20, 40, 20, 2);              // slanted: (84,138) to (204,198), 6 dots wide
    AddLine(1, 10, 60, 40, 0, 2);               // level: in the image already
    AddLine(1, 10, 80, 40, 20, 1, 1);           // dashed: in the image already
    AddLine(1, 10, 120, 40, 20, 1).gaset = 1u << oaInvisible;
    AddLine(2, 10, 150, 40, 20, 1);             // another page
    TScoreObject& pin = Add(1, otHairpin, 100, 100);
    pin.hairpin.hwid = 40;
    pin.hairpin.high = 10;
    pin.hairpin.deep = 1;
    TScoreObject& flat = Add(1, otHairpin, 100, 150);
    flat.hairpin.hwid = 40;
    AllocateStave(score, 0);
    AddLine(0, 0, 0, 30, 30, 1);                // page-level: (54,48) to (144,138)

    PageLinesInImage = 1;
    PrintLines(1);
    EXPECT_TRUE(Changed(printer_).empty());

    PageLinesInImage = 0;
    PrintLines(1);
    EXPECT_TRUE(Ink(144, 168));
    EXPECT_TRUE(Ink(144, 171));                 // the pen is 6 dots wide
    EXPECT_FALSE(Ink(144, 176));
    EXPECT_FALSE(Ink(144, 258));                // level line
    EXPECT_FALSE(Ink(144, 348));                // dashed line
    EXPECT_FALSE(Ink(144, 438));                // invisible line
    EXPECT_FALSE(Ink(144, 528));                // the line of page 2
    EXPECT_TRUE(Ink(414, 393));                 // hairpin, lower line
    EXPECT_TRUE(Ink(414, 363));                 // upper line
    EXPECT_FALSE(Ink(414, 528));                // a level hairpin
    EXPECT_TRUE(Ink(99, 93));                   // page-level line
}

TEST_F(DrawLinesTest, ArrowheadsArePrintedAtTheirEnds)
{
    // A level line (in the image) with arrowheads of half-angle 60 degrees
    // and strokes of 10 pixels (30 dots) at both ends.
    TScoreObject& line = AddLine(1, 20, 100, 60, 0, 1);
    line.line.arrowtype = 4;
    line.line.leg = 10;
    line.line.wend = 6;
    PrintLines(1);
    // Start (114,378): strokes to (129,404) and (129,352); end (294,378):
    // strokes to (279,352) and (279,404).
    for (QPoint p : {QPoint(121, 391), QPoint(121, 365), QPoint(286, 365), QPoint(286, 391)})
        EXPECT_TRUE(Ink(p.x(), p.y())) << p.x() << "," << p.y();
    EXPECT_FALSE(Ink(204, 378));

    // Only the start's strokes for bit 1; none without either bit.
    printer_.fill(Qt::white);
    line.line.wend = 2;
    PrintLines(1);
    EXPECT_TRUE(Ink(121, 391));
    EXPECT_FALSE(Ink(286, 391));
    printer_.fill(Qt::white);
    line.line.wend = 0;
    PrintLines(1);
    EXPECT_TRUE(Changed(printer_).empty());
}

TEST_F(DrawLinesTest, WhiteShapesArePaintedWhiteOnTheSheet)
{
    printer_.fill(Qt::black);
    TScoreObject& circle = Add(1, otDrawobject, 50, 50);
    circle.draw.dwhite = 1;
    circle.draw.dtyp = 0;
    circle.draw.p1x = 10;                       // centre (204,228), radius 30 dots
    TScoreObject& box = Add(1, otDrawobject, 100, 20);
    box.draw.dwhite = 1;
    box.draw.dtyp = 2;
    box.draw.p1x = 20;
    box.draw.p1y = 10;                          // (354,138) to (414,168)
    TScoreObject& outline = Add(1, otDrawobject, 100, 120);
    outline.draw.dtyp = 1;
    outline.draw.p1x = 10;

    PageLinesInImage = 1;
    {
        QPainter painter(&printer_);
        PrintPageShapes(score, painter, placement_, 1);
    }
    EXPECT_TRUE(Ink(204, 228));

    PageLinesInImage = 0;
    {
        QPainter painter(&printer_);
        PrintPageShapes(score, painter, placement_, 1);
    }
    EXPECT_FALSE(Ink(204, 228));
    EXPECT_FALSE(Ink(204 + 25, 228));
    EXPECT_TRUE(Ink(204 + 35, 228));
    EXPECT_FALSE(Ink(384, 153));
    EXPECT_TRUE(Ink(384, 175));
    EXPECT_TRUE(Ink(354, 438));                 // the outline square is left alone
}

TEST_F(DrawLinesTest, SlantedLinesStayOutOfThePrintImageWhenPrintedApart)
{
    printing = true;
    SlantedLinesInImage = 0;
    // Solid slanted: left out; dashed slanted: drawn; level: drawn as a band.
    TScoreObject& solid = AddLine(1, 10, 20, 40, 20, 1);
    TScoreObject& dashed = AddLine(1, 10, 50, 40, 20, 1, 1);
    DrawObject(score, session, Surface(), 1, 1, 0, 0, 0);
    EXPECT_TRUE(Changed(print_).empty());
    DrawObject(score, session, Surface(), 1, 2, 0, 0, 0);
    EXPECT_FALSE(Changed(print_).empty());
    (void)solid;
    (void)dashed;

    // Legs are upright, so they go into the image; slanted arrow strokes
    // do not.
    ClearTargets();
    TLineData legs{};
    legs.relx = 40;
    legs.leg = 6;
    legs.legdir = 1;
    legs.wend = 2;
    legs.ldep = 1;
    DrawLineEndDecoration(Surface(), 30, 40, legs, false, false, 0);
    const QRect leg = Bounds(Changed(print_));
    EXPECT_NEAR(leg.top(), 3 * 40 + OffY, 2);
    EXPECT_NEAR(leg.bottom(), 3 * 46 + OffY, 2);
    EXPECT_LE(std::abs(leg.center().x() - (3 * 30 + OffX)), 1);

    ClearTargets();
    TLineData arrow = legs;
    arrow.arrowtype = 2;
    DrawLineEndDecoration(Surface(), 30, 40, arrow, false, false, 0);
    EXPECT_TRUE(Changed(print_).empty());
    SlantedLinesInImage = 1;
    DrawLineEndDecoration(Surface(), 30, 40, arrow, false, false, 0);
    EXPECT_FALSE(Changed(print_).empty());
}

TEST_F(DrawLinesTest, ScreenArrowheadsOpenBackAlongTheLine)
{
    // A line rightwards from (50,50) to (90,50): strokes of 10 at the end,
    // 30 degrees either side, pointing back to the left.
    TLineData line{};
    line.relx = 40;
    line.leg = 10;
    line.legdir = 1;
    line.wend = 4;
    line.arrowtype = 2;
    line.ldep = 1;
    DrawLineEndDecoration(Surface(), 50, 50, line, false, false, settings.InkColour);
    const QRect box = Bounds(Changed(page_));
    EXPECT_EQ(box.right(), 90);
    EXPECT_GE(box.left(), 81);
    EXPECT_LE(box.left(), 82);
    EXPECT_GE(box.top(), 45);
    EXPECT_LE(box.bottom(), 55);
    EXPECT_GE(box.bottom(), 54);

    // Both ends, drawn direct twice: the page is as before.
    line.wend = 6;
    const QImage before = page_.copy();
    DrawLineEndDecoration(Surface(), 50, 50, line, false, true, settings.EditColour);
    EXPECT_FALSE(SameBytes(page_, before));
    DrawLineEndDecoration(Surface(), 50, 50, line, false, true, settings.EditColour);
    EXPECT_TRUE(SameBytes(page_, before));
}

TEST_F(DrawLinesTest, HairpinsShowTheirDynamicOnScreenOnly)
{
    TScoreObject& pin = Add(1, otHairpin, 20, 60);
    pin.hairpin.hwid = 50;
    pin.hairpin.high = 8;
    pin.hairpin.deep = 1;
    auto labelInk = [&] {
        int n = 0;
        for (const auto& [x, y] : Changed(page_))
            n += x >= 20 + 50 + 4 ? 1 : 0;
        return n;
    };
    const struct {
        int hvol;
        std::uint8_t flags;
        std::uint8_t mode;
        bool label;
    } cases[] = {
        {-4, 255, emMusic, true},     // "ppp"
        {3, 8, emMusic, true},        // "fff", bit 3 alone
        {5, 255, emMusic, false},     // no dynamic
        {127, 255, emMusic, false},
        {-4, 0xF7, emMusic, false},   // extra information off
        {-4, 255, emPreview, false},
    };
    for (const auto& c : cases) {
        ClearTargets();
        pin.hairpin.hvol = std::int16_t(c.hvol);
        settings.ScreenInfoFlags = c.flags;
        session.EditMode = c.mode;
        DrawObject(score, session, Surface(), 1, 1, settings.InkColour, 0, 0);
        EXPECT_EQ(labelInk() > 0, c.label) << c.hvol << " " << int(c.flags) << " " << int(c.mode);
        // The two lines open from the closed point to the right.
        EXPECT_EQ(PixelColour(page_, 20, 60), settings.InkColour);
        int lower = 0;
        for (int y = 64; y <= 70; ++y)
            lower += PixelColour(page_, 69, y) == settings.InkColour;
        EXPECT_EQ(lower, 1);
    }
}

} // namespace
