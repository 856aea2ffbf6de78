// Facts about the pictures of symbol codes 124 to 255 that other parts of
// the program rely on: fixed boxes, pieces that join when repeated, the
// heights the importers assume, and the small rests' proportions.
#include "render/glyph_cells.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace glyphs {
namespace {

void ExpectBoxNear(std::uint8_t code, const InkBox& got, const InkBox& want, int slack)
{
    SCOPED_TRACE(testing::Message() << "code " << int(code));
    EXPECT_LE(std::abs(got.left - want.left), slack);
    EXPECT_LE(std::abs(got.right - want.right), slack);
    EXPECT_LE(std::abs(got.top - want.top), slack);
    EXPECT_LE(std::abs(got.bottom - want.bottom), slack);
}

// The layout measures the multi-bar rest and the ornament wiggle by fixed
// boxes; their pictures must fill them, on screen and three times larger in
// print (where the picture may sit one print pixel aside).
TEST(GlyphDesignsHighTest, MultiBarRestAndWiggleFillTheirFixedBoxes)
{
    const struct {
        std::uint8_t code;
        InkBox box;
    } cases[] = {{137, {4, 34, 26, 37}}, {157, {16, 20, 27, 35}}};
    for (const auto& c : cases) {
        ExpectBoxNear(c.code, ScreenCell(c.code).box(), c.box, 1);
        const InkBox print{3 * c.box.left, 3 * c.box.right + 2, 3 * c.box.top, 3 * c.box.bottom + 2};
        ExpectBoxNear(c.code, PrintCell(c.code).box(), print, 3);
    }
}

// The dotted and the half bar line keep fixed boxes; their ink lies inside
// them and runs from the box's top to its bottom.
TEST(GlyphDesignsHighTest, BarLineGlyphsRunDownTheirFixedBoxes)
{
    const struct {
        std::uint8_t code;
        InkBox box;
    } cases[] = {{224, {15, 17, 19, 44}}, {225, {18, 21, 24, 39}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int(c.code));
        const InkBox got = ScreenCell(c.code).box();
        EXPECT_GE(got.left, c.box.left);
        EXPECT_LE(got.right, c.box.right);
        EXPECT_EQ(got.top, c.box.top);
        EXPECT_EQ(got.bottom, c.box.bottom);
    }
    // The dotted line is broken, the half bar line solid.
    const GlyphCell& dotted = ScreenCell(224);
    const GlyphCell& half = ScreenCell(225);
    int dottedRows = 0, halfRows = 0;
    for (int y = 0; y < 64; ++y) {
        dottedRows += dotted.ink(16, y);
        halfRows += half.ink(20, y) || half.ink(21, y);
    }
    EXPECT_LT(dottedRows, 44 - 19);
    EXPECT_EQ(halfRows, 39 - 24 + 1);
}

// Arpeggio wiggles are drawn one stave gap (8 pixels, 24 in print) apart in
// a chain, and trill lines one ink width apart: the rows (columns) where two
// copies overlap must carry the same ink in both.
TEST(GlyphDesignsHighTest, RepeatedPiecesMeetOnEqualRowsAndColumns)
{
    for (bool print : {false, true}) {
        SCOPED_TRACE(print ? "print" : "screen");
        const int scale = print ? 3 : 1;
        const GlyphCell& wiggle = print ? PrintCell(157) : ScreenCell(157);
        const InkBox w = wiggle.box();
        const int step = 8 * scale;
        EXPECT_EQ(w.bottom - w.top + 1, 9 * scale);
        for (int y = w.top; y + step <= w.bottom; ++y)
            for (int x = 0; x < wiggle.width; ++x)
                EXPECT_EQ(wiggle.ink(x, y), wiggle.ink(x, y + step)) << "row " << y << " column " << x;

        const GlyphCell& line = print ? PrintCell(180) : ScreenCell(180);
        const InkBox l = line.box();
        const InkBox screen = ScreenCell(180).box();
        const int repeat = screen.right - screen.left;   // the symbol tool's step
        EXPECT_EQ(repeat % 8, 0);                         // whole wave periods
        const int shift = repeat * scale;
        for (int x = l.left; x + shift <= l.right; ++x)
            for (int y = 0; y < line.height; ++y)
                EXPECT_EQ(line.ink(x, y), line.ink(x + shift, y)) << "column " << x << " row " << y;
    }
}

// The score builder of the recognition import adds these glyphs' bottom
// rows to put them above the notes.
TEST(GlyphDesignsHighTest, OrnamentsEndOnTheRowsTheImportAdds)
{
    const struct {
        std::uint8_t code;
        int bottom;
    } cases[] = {{126, 13}, {127, 11}, {129, 10}, {130, 13}, {166, 19}};
    for (const auto& c : cases)
        EXPECT_EQ(ScreenCell(c.code).box().bottom, c.bottom) << "code " << int(c.code);
}

// Of the user glyphs the palette offers 125 to 130 and 133 as signs and
// keeps 124, 131 and 132 as spare (empty) pictures.
TEST(GlyphDesignsHighTest, UserGlyphsHoldTheirSignsAndTheSparesAreEmpty)
{
    for (int code = 124; code <= 133; ++code) {
        const bool spare = code == 124 || code == 131 || code == 132;
        EXPECT_EQ(ScreenCell(std::uint8_t(code)).empty(), spare) << "code " << code;
        EXPECT_EQ(PrintCell(std::uint8_t(code)).empty(), spare) << "code " << code;
    }
}

// Small rests (for small notes) are the rests at about five eighths size.
TEST(GlyphDesignsHighTest, SmallRestsAreScaledDownRests)
{
    const struct {
        std::uint8_t small, normal;
    } pairs[] = {{231, 50}, {230, 49}, {232, 51}, {233, 52},
                 {234, 53}, {235, 54}, {236, 55}, {237, 56}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(testing::Message() << "small rest " << int(p.small));
        const InkBox s = ScreenCell(p.small).box(), n = ScreenCell(p.normal).box();
        const double height = double(s.bottom - s.top + 1) / (n.bottom - n.top + 1);
        const double width = double(s.right - s.left + 1) / (n.right - n.left + 1);
        EXPECT_GT(height, 0.4);
        EXPECT_LT(height, 0.85);
        EXPECT_GT(width, 0.4);
        EXPECT_LT(width, 0.9);
    }
}

} // namespace
} // namespace glyphs
