/*
 * Checks the glyph drawing functions pixel by pixel against ink worked out from the glyph cells. A
 * typical test draws a symbol, adds the symbol's nudge to the asked point to get the centre, and
 * compares the changed pixels with the cell's ink placed around that centre. The fixture's page_
 * and print_ images are the targets, and the printing flag decides which of them Surface() leads
 * to. Since what has been drawn stays on the page, a test that draws several times fills the page
 * again before a fresh comparison.
 */
#include "canvas_fixture.h"

#include "model/program_settings.h"
#include "model/symbols.h"
#include "render/glyph_cells.h"
#include "render/gui/canvas.h"
#include "render/gui/draw_glyph.h"
#include "render/gui/page_image.h"

namespace {

class DrawGlyphTest : public CanvasTest {
protected:
    static std::uint8_t Code(const char* name)
    {
        // EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a
        // value. A negative code is therefore reported but still narrowed: -1 would go on as 255.
        const int code = SymbolCodeOfScreenName(name);
        EXPECT_GE(code, 0) << name;
        return std::uint8_t(code);
    }
};

TEST_F(DrawGlyphTest, ScreenGlyphIsCentredOnThePointAfterItsNudge)
{
    for (const char* name : {"bmGCLEF", "bmSHARP", "bmFLAT"}) {
        page_.fill(Qt::white);
        const std::uint8_t code = Code(name);
        const glyphs::GlyphCell& cell = glyphs::ScreenCell(code);
        // An empty cell has no ink, so the comparison below would hold even if nothing were drawn.
        ASSERT_FALSE(cell.empty());
        const int x = 80, y = 70;
        DrawSymbol(Surface(), code, x, y, false, false, settings.InkColour);
        const int cx = x + SymbolOffsets[code].x, cy = y + SymbolOffsets[code].y;
        // The halves are integer divisions and the left edge lies one more pixel out. The G clef,
        // 41 by 64, starts at cx - 21 and cy - 32.
        EXPECT_EQ(Changed(page_), CellInk(cell, cx - cell.width / 2 - 1, cy - cell.height / 2)) << name;
        // The recorded position is the centre after the nudge, not the point that was passed in.
        EXPECT_EQ(LastGlyphX, cx);
        EXPECT_EQ(LastGlyphY, cy);
    }
}

TEST_F(DrawGlyphTest, PrintGlyphIsBlackAtThreeTimesPlusOffsetsAndNudge)
{
    const std::uint8_t code = 30;   // a note with both a screen and a print nudge
    const glyphs::GlyphCell& cell = glyphs::PrintCell(code);
    ASSERT_FALSE(cell.empty());
    printing = true;
    const int x = 50, y = 40;
    DrawSymbol(Surface(), code, x, y, false, false, settings.SelectingColour);   // the colour is ignored
    // The screen nudge is scaled with the position, while the print nudge is added afterwards in
    // print dots. A screen nudge of 1 thus moves the glyph three dots, a print nudge of 1 a single
    // dot.
    const int X = 3 * (x + SymbolOffsets[code].x) + OffX + PrintSymbolOffsets[code].x;
    const int Y = 3 * (y + SymbolOffsets[code].y) + OffY + PrintSymbolOffsets[code].y;
    EXPECT_EQ(Changed(print_), CellInk(cell, X - cell.width / 2 - 1, Y - cell.height / 2));
    for (const auto& [px, py] : Changed(print_))
        ASSERT_EQ(PixelColour(print_, px, py), 0u);
    EXPECT_TRUE(Changed(page_).empty());
}

TEST_F(DrawGlyphTest, SmallGlyphIsFiveEighthsWithMulDivRounding)
{
    const std::uint8_t code = Code("bmGCLEF");
    const glyphs::GlyphCell& cell = glyphs::ScreenCell(code);
    // MulDiv rounds to the nearest whole number. Plain integer division would give a width of 25
    // for the clef instead of 26, and a different stretched picture.
    const int w = MulDiv(cell.width, 5, 8), h = MulDiv(cell.height, 5, 8);
    EXPECT_EQ(w, 26);   // 41 x 5/8 = 25.6
    EXPECT_EQ(h, 40);
    const int x = 60, y = 80;
    DrawSymbol(Surface(), code, x, y, true, false, settings.InkColour);
    const int cx = x + SymbolOffsets[code].x, cy = y + SymbolOffsets[code].y;
    const glyphs::GlyphCell small = StretchCell(cell, QRect(), w, h);
    EXPECT_EQ(Changed(page_), CellInk(small, cx - w / 2 - 1, cy - h / 2));

    // The horizontal twiddle keeps its width.
    page_.fill(Qt::white);
    const std::uint8_t twid = Code("bmhoritwid");
    const glyphs::GlyphCell& tcell = glyphs::ScreenCell(twid);
    ASSERT_FALSE(tcell.empty());
    DrawSymbol(Surface(), twid, x, y, true, false, settings.InkColour);
    // Just the height goes through MulDiv here; the width of the unshrunk cell is used both for
    // stretching and for centring.
    const int th = MulDiv(tcell.height, 5, 8);
    const int tx = x + SymbolOffsets[twid].x, ty = y + SymbolOffsets[twid].y;
    EXPECT_EQ(Changed(page_),
              CellInk(StretchCell(tcell, QRect(), tcell.width, th), tx - tcell.width / 2 - 1, ty - th / 2));
}

TEST_F(DrawGlyphTest, DirectDrawTwiceRestoresTheImageAndIsFullSize)
{
    // A patterned background shows whether the second draw brings back what lay under the glyph;
    // on plain white, painting white would pass as well.
    Stripe(page_);
    const QImage before = page_.copy();
    const std::uint8_t code = Code("bmGCLEF");
    DrawSymbol(Surface(), code, 70, 60, true, true, settings.EditColour);
    // Without this check a draw that did nothing would satisfy the comparison after the second
    // draw.
    EXPECT_FALSE(SameBytes(page_, before));
    DrawSymbol(Surface(), code, 70, 60, true, true, settings.EditColour);
    EXPECT_TRUE(SameBytes(page_, before));

    // On white paper the ink shows in the colour, at full size although
    // small was asked.
    page_.fill(Qt::white);
    DrawSymbol(Surface(), code, 70, 60, true, true, settings.EditColour);
    const glyphs::GlyphCell& cell = glyphs::ScreenCell(code);
    const int cx = 70 + SymbolOffsets[code].x, cy = 60 + SymbolOffsets[code].y;
    const PixelSet ink = Changed(page_);
    EXPECT_EQ(ink, CellInk(cell, cx - cell.width / 2 - 1, cy - cell.height / 2));
    for (const auto& [px, py] : ink)
        ASSERT_EQ(PixelColour(page_, px, py), settings.EditColour);
}

TEST_F(DrawGlyphTest, ColourCopyIsOpaqueInkOnATransparentBackground)
{
    const std::uint8_t code = Code("bmGCLEF");
    Stripe(page_);
    const QImage before = page_.copy();
    DrawSymbol(Surface(), code, 90, 70, false, false, settings.SelectingColour);
    const glyphs::GlyphCell& cell = glyphs::ScreenCell(code);
    const int cx = 90 + SymbolOffsets[code].x, cy = 70 + SymbolOffsets[code].y;
    const PixelSet ink = CellInk(cell, cx - cell.width / 2 - 1, cy - cell.height / 2);
    // The background is striped, so ink cannot be told by its difference from paper. The whole
    // page is walked instead: ink pixels must have the colour, the others their old value.
    for (int y = 0; y < PageH; ++y)
        for (int x = 0; x < PageW; ++x) {
            if (ink.count({x, y}))
                ASSERT_EQ(PixelColour(page_, x, y), settings.SelectingColour) << x << "," << y;
            else
                ASSERT_EQ(page_.pixel(x, y), before.pixel(x, y)) << x << "," << y;
        }

    // Selected, then ink, then paper: white paper again.
    page_.fill(Qt::white);
    DrawSymbol(Surface(), code, 90, 70, false, false, settings.SelectingColour);
    DrawSymbol(Surface(), code, 90, 70, false, false, settings.InkColour);
    for (const auto& p : ink)
        ASSERT_EQ(PixelColour(page_, p.first, p.second), 0u);
    // Painting the glyph in the paper colour is how it is erased, which works because each copy
    // covers exactly the same pixels as the one before.
    DrawSymbol(Surface(), code, 90, 70, false, false, settings.PaperColour);
    EXPECT_TRUE(Changed(page_).empty());
}

TEST_F(DrawGlyphTest, DragOnColouredPaperPaintsOutTheLastCopyFirst)
{
    // On tinted paper, an erasure done in white would leave a visible patch and be counted as ink
    // below.
    settings.PaperColour = 0xE0F0F0;
    page_.fill(ToQRgb(settings.PaperColour));
    const std::uint8_t code = Code("bmSHARP");
    DrawSymbol(Surface(), code, 40, 50, false, false, settings.InkColour);   // the object before the drag
    session.EditMode = emDragObject;
    DrawSymbol(Surface(), code, 120, 50, false, true, settings.EditColour);
    // Only the ghost at the new place is left.
    const PixelSet left = Changed(page_, settings.PaperColour);
    ASSERT_FALSE(left.empty());
    // The two copies are 80 pixels apart, at x 40 and x 120. A left edge beyond 90 means that
    // nothing of the first remains; the later bound of 60 shows the opposite.
    EXPECT_GT(Bounds(left).left(), 90);

    // Outside drag mode the old copy stays.
    session.EditMode = emMusic;
    page_.fill(ToQRgb(settings.PaperColour));
    DrawSymbol(Surface(), code, 40, 50, false, false, settings.InkColour);
    DrawSymbol(Surface(), code, 120, 50, false, true, settings.EditColour);
    EXPECT_LT(Bounds(Changed(page_, settings.PaperColour)).left(), 60);
    // The score window's page shows the drag while its session drags.
    TPageImageWindow window(score, session, settings);
    EXPECT_FALSE(window.PageImage().PageSurface().ShowsDrag());
    session.EditMode = emDragObject;
    // The mode changed after the window was built, so the surface has to follow the session's
    // present mode and not one remembered from construction.
    EXPECT_TRUE(window.PageImage().PageSurface().ShowsDrag());
}

TEST_F(DrawGlyphTest, BlankGlyphAndUnknownNamesDrawNothing)
{
    DrawSymbol(Surface(), NoSymbol, 50, 50, false, false, settings.InkColour);
    DrawSymbol(Surface(), SymBlank, 50, 50, false, true, settings.InkColour);
    DrawBitmapSymbolByName(page_, "bmNoSuchGlyph", 50, false, false, settings.InkColour, 50);
    EXPECT_TRUE(Changed(page_).empty());
    EXPECT_TRUE(GlyphImageByName("bmNoSuchGlyph").isNull());
}

TEST_F(DrawGlyphTest, NamedGlyphsIgnoreCaseAndCacheTheirImage)
{
    const QImage& a = GlyphImageByName("bmGCLEF");
    const QImage& b = GlyphImageByName("BMgclef");
    // Equal addresses mean that both spellings lead to one stored image, not to two equal ones.
    EXPECT_EQ(&a, &b);
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a.size(), QSize(41, 64));
    // The hbm name gives the print picture, three times the screen size: 3 x 41 = 123 and 3 x 64 =
    // 192.
    EXPECT_EQ(GlyphImageByName("hbmGCLEF").size(), QSize(123, 192));

    DrawBitmapSymbolByName(page_, "BMgclef", 100, false, false, settings.InkColour, 80);
    page_.fill(Qt::white);
    // The x comes before the flags and the y comes last. Different values for the two, 100 and 80,
    // would reveal a swap.
    DrawBitmapSymbolByName(page_, "bmGCLEF", 100, false, false, settings.InkColour, 80);
    const glyphs::GlyphCell* cell = GlyphCellByName("bmgclef");
    ASSERT_NE(cell, nullptr);
    // Drawing by name adds no symbol nudge: the ink starts at 100 - 20 - 1 = 79 and 80 - 32 = 48.
    EXPECT_EQ(Changed(page_), CellInk(*cell, 100 - 41 / 2 - 1, 80 - 64 / 2));
}

TEST_F(DrawGlyphTest, StretchedGlyphGrowsTallerThanWide)
{
    const std::uint8_t code = Code("bmGCLEF");
    const glyphs::GlyphCell& cell = glyphs::ScreenCell(code);
    DrawSymbolStretched(Surface(), code, 100, 80, 1.5, true, false, settings.InkColour);   // not shrunk
    // The height takes the whole factor, the width half of the growth: (1 + 1.5) / 2 = 1.25 times
    // 41. The ink then starts at cx - 26 and cy - 48.
    const int h = 96, w = 51;   // round(1.5 x 64), round(2.5 x 41 / 2) = round(51.25)
    const int cx = 100 + SymbolOffsets[code].x, cy = 80 + SymbolOffsets[code].y;
    EXPECT_EQ(Changed(page_), CellInk(StretchCell(cell, QRect(), w, h), cx - w / 2 - 1, cy - h / 2));
}

} // namespace
