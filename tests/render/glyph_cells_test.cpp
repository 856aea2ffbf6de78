#include "render/glyph_cells.h"

#include "model/symbols.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

using glyphs::GlyphCell;
using glyphs::InkBox;

namespace {

bool IsUserGlyph(int code)
{
    return code >= SymFirstUser && code <= SymLastUser;
}

// The page pixels a glyph inks when the screen drawing puts it at (x, y):
// the code's offset is added, then the cell's (w div 2 + 1, h div 2) pixel
// lands on the point.
std::set<std::pair<int, int>> DrawnInk(int code, int x, int y)
{
    const SymbolOffset o = SymbolOffsets[std::size_t(code)];
    const GlyphCell& cell = glyphs::ScreenCell(std::uint8_t(code));
    const int left = x + o.x - cell.width / 2 - 1, top = y + o.y - cell.height / 2;
    std::set<std::pair<int, int>> ink;
    for (int cy = 0; cy < cell.height; ++cy)
        for (int cx = 0; cx < cell.width; ++cx)
            if (cell.ink(cx, cy))
                ink.insert({left + cx, top + cy});
    return ink;
}

InkBox BoxOf(const std::set<std::pair<int, int>>& ink)
{
    InkBox b{1 << 20, -(1 << 20), 1 << 20, -(1 << 20)};
    for (auto [x, y] : ink) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
    }
    return b;
}

double MiddleY(const InkBox& b)
{
    return (b.top + b.bottom) / 2.0;
}

std::string Show(const InkBox& b)
{
    return "(" + std::to_string(b.left) + ", " + std::to_string(b.right) + ", " + std::to_string(b.top) +
           ", " + std::to_string(b.bottom) + ")";
}

} // namespace

TEST(GlyphCells, MusicFontIsFoundAndEveryDesignRenders)
{
    ASSERT_FALSE(glyphs::MusicFontPath().empty()) << "no Emmentaler font installed";
    for (int code = 0; code < SymbolCount; ++code) {
        glyphs::ScreenCell(std::uint8_t(code));
        glyphs::PrintCell(std::uint8_t(code));
    }
    for (const std::string& p : glyphs::GlyphProblems())
        ADD_FAILURE() << p;
}

TEST(GlyphCells, CellSizes)
{
    for (int code = 0; code < SymbolCount; ++code) {
        const GlyphCell& s = glyphs::ScreenCell(std::uint8_t(code));
        const GlyphCell& p = glyphs::PrintCell(std::uint8_t(code));
        const int sw = code == SymCrotchetHead ? 10 : 41;
        const int sh = code == SymCrotchetHead ? 8 : code == SymTallCell ? 65 : 64;
        const int ph = code == SymTallCell ? 193 : 192;
        EXPECT_EQ(s.width, sw) << code;
        EXPECT_EQ(s.height, sh) << code;
        EXPECT_EQ(p.width, 123) << code;
        EXPECT_EQ(p.height, ph) << code;
        EXPECT_EQ(s.bits.size(), std::size_t(s.width * s.height)) << code;
        EXPECT_EQ(p.bits.size(), std::size_t(p.width * p.height)) << code;
    }
}

TEST(GlyphCells, EveryGlyphButTheBlankAndTheUserGlyphsHasInk)
{
    for (int code = 0; code < SymbolCount; ++code) {
        if (IsUserGlyph(code))
            continue;   // the user's own pictures: blank or a default sign
        const bool blank = code == SymBlank || code == NoSymbol;
        EXPECT_EQ(glyphs::ScreenCell(std::uint8_t(code)).empty(), blank) << "screen " << code;
        EXPECT_EQ(glyphs::PrintCell(std::uint8_t(code)).empty(), blank) << "print " << code;
    }
    EXPECT_EQ(glyphs::ScreenCell(254).box().left, 41);
    EXPECT_EQ(glyphs::ScreenCell(254).box().bottom, 0);
}

TEST(GlyphCells, FixedInkBoxesHoldWithinOnePixel)
{
    struct Case {
        int code;
        InkBox box;
    };
    const Case cases[] = {
        {3, {7, 27, 1, 61}},    {12, {10, 20, 17, 29}}, {23, {17, 26, 0, 35}},  {28, {25, 34, 0, 26}},
        {46, {8, 16, 19, 44}},  {122, {13, 17, 24, 39}}, {137, {4, 34, 26, 37}}, {157, {16, 20, 27, 35}},
    };
    for (const Case& c : cases) {
        const InkBox got = glyphs::ScreenCell(std::uint8_t(c.code)).box();
        EXPECT_LE(std::abs(got.left - c.box.left), 1) << c.code << " " << Show(got);
        EXPECT_LE(std::abs(got.right - c.box.right), 1) << c.code << " " << Show(got);
        EXPECT_LE(std::abs(got.top - c.box.top), 1) << c.code << " " << Show(got);
        EXPECT_LE(std::abs(got.bottom - c.box.bottom), 1) << c.code << " " << Show(got);
    }
}

// The print picture, put where the print drawing puts it, covers three times
// the screen picture's place (give or take its rasterising and the pixels by
// which small-note pictures follow the print stems).
TEST(GlyphCells, PrintInkIsThreeTimesTheScreenInk)
{
    for (int code = 0; code < SymbolCount; ++code) {
        if (glyphs::ScreenCell(std::uint8_t(code)).empty())
            continue;
        const GlyphCell& s = glyphs::ScreenCell(std::uint8_t(code));
        const GlyphCell& p = glyphs::PrintCell(std::uint8_t(code));
        const SymbolOffset po = PrintSymbolOffsets[std::size_t(code)];
        // Page position of cell pixel 0: screen x - w div 2 - 1, print
        // 3x + offset - pw div 2 - 1; compared in print pixels.
        const int dx = po.x - (p.width / 2 + 1) + 3 * (s.width / 2 + 1);
        const int dy = po.y - p.height / 2 + 3 * (s.height / 2);
        const InkBox sb = s.box(), pb = p.box();
        const glyphs::Design& d = glyphs::Designs()[std::size_t(code)];
        const int tx = 4 + int(std::abs(d.printDx)), ty = 4 + int(std::abs(d.printDy));
        EXPECT_NEAR(pb.left + dx, 3 * sb.left, tx) << code;
        EXPECT_NEAR(pb.right + dx, 3 * sb.right + 2, tx) << code;
        EXPECT_NEAR(pb.top + dy, 3 * sb.top, ty) << code;
        EXPECT_NEAR(pb.bottom + dy, 3 * sb.bottom + 2, ty) << code;
    }
}

TEST(GlyphCells, CellsAreCachedAndFoundByName)
{
    EXPECT_EQ(&glyphs::ScreenCell(3), &glyphs::ScreenCell(3));
    EXPECT_EQ(&glyphs::PrintCell(3), &glyphs::PrintCell(3));
    EXPECT_NE(&glyphs::ScreenCell(3), &glyphs::PrintCell(3));
    EXPECT_EQ(glyphs::CellByName("bmGCLEF"), &glyphs::ScreenCell(3));
    EXPECT_EQ(glyphs::CellByName("bmgclef"), &glyphs::ScreenCell(3));
    EXPECT_EQ(glyphs::CellByName("HBMGclef"), &glyphs::PrintCell(3));
    EXPECT_EQ(glyphs::CellByName("bmNOTHING"), &glyphs::ScreenCell(254));
    EXPECT_EQ(glyphs::CellByName("hbmhoritwid"), &glyphs::PrintCell(180));
    EXPECT_EQ(glyphs::CellByName("bmAnchor"), nullptr);
    EXPECT_EQ(glyphs::CellByName(""), nullptr);
}

// ---------------------------------------------------------------------------
// Where the ink lands when the drawing places the glyphs. A stave line
// through page y is drawn on row y - 1.

TEST(GlyphPlacement, HeadsSitOnTheNoteBetweenItsStems)
{
    // Black head, drawn one pixel below the note: ten columns from the
    // stem-down column (x - 4) to the stem-up column (x + 5), eight rows
    // around the line row.
    const InkBox black = BoxOf(DrawnInk(25, 100, 201));
    EXPECT_EQ(black.left, 96);
    EXPECT_EQ(black.right, 105);
    EXPECT_NEAR(MiddleY(black), 199, 1);

    struct Case {
        int code, stemDown, stemUp;
    };
    const Case heads[] = {{21, -10, 11}, {22, -4, 5}, {103, -3, 6}, {89, -2, 3}, {90, -2, 3}};
    for (const Case& c : heads) {
        const int y = c.code == 89 ? 202 : 201;   // small semibreve and minim heads two pixels below
        const InkBox b = BoxOf(DrawnInk(c.code, 100, y));
        EXPECT_LE(b.left, 100 + c.stemDown) << c.code << " " << Show(b);
        EXPECT_GE(b.left, 100 + c.stemDown - 1) << c.code << " " << Show(b);
        EXPECT_GE(b.right, 100 + c.stemUp) << c.code << " " << Show(b);
        EXPECT_LE(b.right, 100 + c.stemUp + 1) << c.code << " " << Show(b);
        EXPECT_NEAR(MiddleY(b), 199.5, 1) << c.code << " " << Show(b);
    }
}

TEST(GlyphPlacement, FlagsHangFromTheStemEnd)
{
    // Stem at column 100 ending at row 100: the flag picture is drawn at the
    // stem end + (-5, 33) for stems up and + (4, -28) for stems down.
    for (int d = 4; d <= 7; ++d) {
        const int up = 28 + 2 * (d - 4), down = up + 1;
        const auto upInk = DrawnInk(up, 100 - 5, 100 + 33);
        EXPECT_TRUE(upInk.count({100, 101})) << up << ": no stem at the stem end";
        EXPECT_EQ(BoxOf(upInk).left, 100) << up;
        EXPECT_LE(BoxOf(upInk).top, 101) << up;
        EXPECT_GE(BoxOf(upInk).right, 108) << up;

        const auto downInk = DrawnInk(down, 100 + 4, 100 - 28);
        EXPECT_TRUE(downInk.count({100, 99})) << down << ": no stem at the stem end";
        EXPECT_EQ(BoxOf(downInk).left, 100) << down;
        EXPECT_GE(BoxOf(downInk).bottom, 99) << down;
        EXPECT_GE(BoxOf(downInk).right, 108) << down;
    }
    // Small notes: 16-pixel stems at their own offsets.
    for (int code : {59, 61, 63, 95}) {
        const auto ink = DrawnInk(code, 100 - 5, 100 + 33);
        EXPECT_TRUE(ink.count({100, 101})) << code;
        EXPECT_EQ(BoxOf(ink).left, 100) << code;
    }
    for (int code : {60, 62, 64, 96}) {
        const auto ink = DrawnInk(code, 100 + 4, 100 - 28);
        EXPECT_TRUE(ink.count({100, 99})) << code;
        EXPECT_EQ(BoxOf(ink).left, 100) << code;
    }
}

TEST(GlyphPlacement, AccidentalsEndFourPixelsLeftOfTheirPoint)
{
    for (int code : {44, 45, 46, 47, 48, 72, 117, 118, 121, 122, 123}) {
        const InkBox b = BoxOf(DrawnInk(code, 100, 200));
        EXPECT_EQ(b.right, 96) << code;
    }
    // Sharps, naturals and double sharps are centred on their line.
    for (int code : {46, 47, 48, 122, 123})
        EXPECT_NEAR(MiddleY(BoxOf(DrawnInk(code, 100, 200))), 199.5, 1) << code;
}

TEST(GlyphPlacement, TimeSignatureDigitsFillTheirHalfOfTheStave)
{
    // Upper number of a time signature at x on a stave with centre line 200
    // (rows 183 .. 199 for the top line to the centre line): the digit is
    // drawn at (x + 5, 200).
    for (int code = 8; code <= 17; ++code) {
        const InkBox b = BoxOf(DrawnInk(code, 105, 200));
        EXPECT_GE(b.top, 184) << code << " " << Show(b);
        EXPECT_LE(b.bottom, 198) << code << " " << Show(b);
        EXPECT_GE(b.bottom - b.top, 11) << code << " " << Show(b);
        EXPECT_NEAR((b.left + b.right) / 2.0, 100, 1.5) << code << " " << Show(b);
    }
}

TEST(GlyphPlacement, RestsHangFromAndSitOnTheirLines)
{
    // Position 0 on a stave with centre line 200 (drawn on row 199).
    EXPECT_EQ(BoxOf(DrawnInk(49, 100, 200)).top, 191);    // semibreve: from the line above
    EXPECT_EQ(BoxOf(DrawnInk(51, 100, 200)).bottom, 199); // minim: on the centre line
    const InkBox breve = BoxOf(DrawnInk(50, 100, 200));
    EXPECT_EQ(breve.top, 191);
    EXPECT_EQ(breve.bottom, 199);
    for (int code = 49; code <= 56; ++code)
        EXPECT_NEAR((BoxOf(DrawnInk(code, 100, 200)).left + BoxOf(DrawnInk(code, 100, 200)).right) / 2.0, 101,
                    1.5)
            << code;
}

TEST(GlyphPlacement, DotsSitInTheSpaceOfTheDotPoint)
{
    // A dot for the space above the centre line of a stave at 200: the dot
    // point's y is 200 - 4 + 3; the space runs from row 192 to row 198.
    const InkBox one = BoxOf(DrawnInk(37, 100, 199));
    EXPECT_NEAR(MiddleY(one), 195, 0.5);
    EXPECT_EQ(one.right, 100 + 12);   // a head's right edge (x + 5) plus 7
    const InkBox two = BoxOf(DrawnInk(38, 100, 199));
    EXPECT_EQ(two.right, 100 + 19);
}

TEST(GlyphPlacement, BarLineGlyphsCoverTheirBands)
{
    // Stave centre 200: from the top line (row 183) to the bottom line (215).
    struct Case {
        int code;
        std::vector<int> columns;   // relative to the bar line's x
    };
    const Case cases[] = {
        {39, {-1, 0}},
        {40, {-6, -5, -2, -1}},
        {41, {-8, -7, -4, -3, -2, -1, 0}},
        {67, {-4, -3, -2, -1, 0, 4}},
        {68, {-8, -4, -3, -2, -1, 0}},
        {69, {-6, -2, -1, 0, 1, 2, 6}},
    };
    for (const Case& c : cases) {
        const auto ink = DrawnInk(c.code, 100, 200);
        for (int dx : c.columns) {
            EXPECT_TRUE(ink.count({100 + dx, 183})) << c.code << " column " << dx;
            EXPECT_TRUE(ink.count({100 + dx, 215})) << c.code << " column " << dx;
            EXPECT_FALSE(ink.count({100 + dx, 182})) << c.code << " column " << dx;
            EXPECT_FALSE(ink.count({100 + dx, 216})) << c.code << " column " << dx;
        }
    }
}

TEST(GlyphPlacement, GraceNotesCarryTheirHeadOnTheAcciaccaturaStem)
{
    // An acciaccatura's glyph is drawn as its head, one pixel below the note
    // (x 100, y 200); its stem stands at x + 2 (up) or x - 2 (down) and is
    // 16 pixels long.
    for (int code : {57, 91, 99, 101}) {
        const auto ink = DrawnInk(code, 100, 201);
        EXPECT_TRUE(ink.count({102, 192})) << code << ": no stem above the head";
        EXPECT_TRUE(ink.count({102, 186})) << code;
        EXPECT_TRUE(ink.count({100, 199})) << code << ": no head on the note";
        EXPECT_FALSE(ink.count({100, 205})) << code << ": ink below the head";
    }
    for (int code : {58, 92, 98, 100, 102}) {
        const auto ink = DrawnInk(code, 100, 201);
        EXPECT_TRUE(ink.count({98, 207})) << code << ": no stem below the head";
        EXPECT_TRUE(ink.count({98, 213})) << code;
        EXPECT_TRUE(ink.count({100, 199})) << code << ": no head on the note";
        EXPECT_FALSE(ink.count({100, 193})) << code << ": ink above the head";
    }
}
