/*
 * These tests check the pixels that the notation drawing functions leave on a small test score.
 * The simpler ones probe single pixels or compare the bounding box of the ink with worked
 * coordinates. The others render an image through the function under test, render a second one
 * from explicit glyph calls with known codes and positions, and require the two to be identical.
 * Both routes read the fixture's shared score, settings and `printing` flag, and that flag decides
 * whether ink lands on the screen image or the print image. It therefore has to be set before the
 * surface is cleared and drawn on.
 */
#include "notation_render_fixture.h"

#include "model/groups.h"
#include "model/musical_state.h"
#include "model/program_settings.h"
#include "model/symbols.h"
#include "render/glyph_cells.h"
#include "render/gui/draw_glyph.h"
#include "render/gui/surface.h"

namespace {

using StaveDrawTest = NotationRenderTest;

// Packs a key signature into one word: the low byte holds `ks` as a two's complement byte and the
// naturals flag starts at bit 8. The cast through uint8_t keeps a negative key from spilling ones
// into the upper bits, so Key(-3) is 0xFD and Key(2, 1) is 0x102.
std::uint32_t Key(int ks, int nat = 0) { return std::uint32_t(std::uint8_t(ks)) | std::uint32_t(nat) << 8; }

TEST_F(StaveDrawTest, StaveLinesLieOneGapApartOnScreenAndInPrint)
{
    // The second argument is the y of the centre line, so at a gap of 8 the five lines belong to y
    // 84, 92, 100, 108 and 116.
    const TStave& st = MakeStave(1, 100);
    for (bool print : {false, true}) {
        SCOPED_TRACE(print ? "print" : "screen");
        printing = print;
        Clear();
        DrawStaveLines(Surface(), st, settings.InkColour);
        for (int k = -2; k <= 2; ++k) {
            const int y = 100 + 8 * k;
            if (!print) {
                // On screen a line is inked one row above its nominal y, so the centre line at y
                // 100 is row 99. The x range is half open: column 20 has ink and column 380 does
                // not.
                EXPECT_TRUE(ScreenInk(20, y - 1));
                EXPECT_TRUE(ScreenInk(379, y - 1));
                EXPECT_FALSE(ScreenInk(380, y - 1));
                EXPECT_FALSE(ScreenInk(19, y - 1));
                EXPECT_FALSE(ScreenInk(200, y - 3));
                EXPECT_FALSE(ScreenInk(200, y + 1));
            } else {
                // The band covers print rows 3y - 1 and 3y.
                EXPECT_TRUE(PrintInk(PrintX(200), PrintY(y) - 1));
                EXPECT_TRUE(PrintInk(PrintX(200), PrintY(y)));
                EXPECT_FALSE(PrintInk(PrintX(200), PrintY(y) - 3));
                EXPECT_FALSE(PrintInk(PrintX(200), PrintY(y) + 2));
                // The ends of a print line are probed a few pixels inside and outside the nominal
                // x, so this pins the extent only to within that margin and not to an exact
                // column.
                EXPECT_TRUE(PrintInk(PrintX(20) + 2, PrintY(y)));
                EXPECT_FALSE(PrintInk(PrintX(20) - 2, PrintY(y)));
                EXPECT_TRUE(PrintInk(PrintX(380) - 5, PrintY(y)));
                EXPECT_FALSE(PrintInk(PrintX(380) + 2, PrintY(y)));
            }
        }
        // Nothing between the lines, nothing beyond the outer lines.
        EXPECT_EQ(InkBox(Target(), Target().rect()).height(),
                  print ? PrintY(116) - PrintY(84) + 2 : 33);
    }
}

// Varies the stave record in place and reads back which rows were inked. Lines are added
// alternately below and above the centre, so four lines are not symmetrical: offsets 0, +8, -8 and
// +16 give rows 99, 107, 91 and 115. No lines, or a right end that is not beyond the left one,
// must draw nothing.
TEST_F(StaveDrawTest, StaveLineCountsAndGuards)
{
    TStave& st = MakeStave(1, 100);
    struct Row {
        int lines;
        int minx, maxx;
        // Zero is the normal stave with a gap of 8 and 1 is the small stave with a gap of 5.
        int size;
        std::vector<int> rows;   // screen rows with ink
    };
    const Row rows[] = {
        {1, 20, 380, 0, {99}},
        {4, 20, 380, 0, {91, 99, 107, 115}},   // centre, below, above, below
        {5, 20, 380, 1, {89, 94, 99, 104, 109}},   // small stave: gap 5
        {0, 20, 380, 0, {}},
        {5, 200, 200, 0, {}},
        {5, 210, 200, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "lines " << r.lines << " from " << r.minx << " to " << r.maxx);
        // `st` refers to the stave inside the score, so these writes are what the draw call sees
        // when it looks up stave 1 by number.
        st.lines = std::uint8_t(r.lines);
        st.minx = std::int16_t(r.minx);
        st.maxx = std::int16_t(r.maxx);
        st.size = std::uint8_t(r.size);
        Clear();
        DrawStaveLinesColour(score, Surface(), 1, settings.InkColour);
        std::vector<int> found;
        // One column is scanned from top to bottom, so `found` comes out in ascending order and
        // the expected rows must be listed that way too, not in drawing order.
        for (int y = 0; y < PageH; ++y)
            if (ScreenInk(250, y))
                found.push_back(y);
        EXPECT_EQ(found, r.rows);
    }
}

TEST_F(StaveDrawTest, HiddenStaveShowsInTheInvisibleColourAndNeverPrints)
{
    TStave& st = MakeStave(1, 100);
    // The hidden flag overrides the colour passed in: the call asks for the ink colour, yet the
    // screen must show the invisible colour. In print the same flag suppresses the lines
    // altogether.
    st.invisible = 1;
    DrawStaveLinesColour(score, Surface(), 1, settings.InkColour);
    EXPECT_EQ(PixelColour(screen_, 100, 99), settings.InvisibleColour);

    printing = true;
    Clear();
    DrawStaveLinesColour(score, Surface(), 1, settings.InkColour);
    EXPECT_TRUE(InkBox(print_, print_.rect()).isEmpty());

    printing = false;
    st.invisible = 0;
    session.EditMode = emPreview;
    Clear();
    DrawStaveLinesColour(score, Surface(), 1, settings.InkColour);
    EXPECT_TRUE(InkBox(screen_, screen_.rect()).isEmpty());
}

TEST_F(StaveDrawTest, LedgerLineAtItsPositionOnScreenAndInPrint)
{
    MakeStave(1, 100);
    // Position 6 lies at y 76; the screen line is drawn on row 75.
    DrawLedgerLine(Surface(), 100, 50, 7, false, settings.InkColour, 6, 8);
    // Position 6 is six half gaps above the centre: 100 - 6 * 8 / 2 = 76, drawn one row higher at
    // 75. A half width of 7 around x 50 inks columns 44 to 57, so column 43 stays empty. QRect
    // built from two points includes both corners.
    EXPECT_EQ(InkBox(screen_, screen_.rect()), QRect(QPoint(44, 75), QPoint(57, 75)));

    printing = true;
    Clear();
    DrawLedgerLine(Surface(), 100, 50, 7, false, settings.InkColour, 6, 8);
    const QRect box = InkBox(print_, print_.rect());
    EXPECT_EQ(box.top(), PrintY(76) - 1);
    EXPECT_EQ(box.bottom(), PrintY(76));
    EXPECT_EQ(box.left(), PrintX(43) + 1);
    EXPECT_EQ(box.right(), PrintX(57) + 3);

    // Negative positions lie below the centre line; a small stave's gap is 5.
    printing = false;
    Clear();
    // Seven half gaps of 5 make 35 / 2, truncated to 17, so the line belongs to y 117 and is drawn
    // on row 116. The half width of 4 inks columns 47 to 54.
    DrawLedgerLine(Surface(), 100, 50, 4, false, settings.InkColour, -7, 5);
    EXPECT_EQ(InkBox(screen_, screen_.rect()), QRect(QPoint(47, 116), QPoint(54, 116)));
}

TEST_F(StaveDrawTest, ClefGlyphInkBoxAtScreenAndPrintScale)
{
    MakeStave(1, 100);
    TClefData clef{ckTreble, 0, 0, 0};
    const std::uint8_t code = ClefCode(clef);
    DrawClef(Surface(), clef, 60, 100, false, false, settings.InkColour);
    const glyphs::InkBox cell = glyphs::ScreenCell(code).box();
    // The expected box is built from the glyph cell itself: the drawing point plus the symbol's
    // own offset, less a fixed distance to the cell's top left corner. Adding the cell's ink box
    // then gives absolute pixels, so a change in the offset table moves both sides of the
    // comparison together.
    const int left = 60 + SymbolOffsets[code].x - 21;
    const int top = 100 + SymbolOffsets[code].y - 32;
    EXPECT_EQ(InkBox(screen_, screen_.rect()),
              QRect(QPoint(left + cell.left, top + cell.top), QPoint(left + cell.right, top + cell.bottom)));

    printing = true;
    Clear();
    DrawClef(Surface(), clef, 60, 100, false, false, settings.InkColour);
    const glyphs::InkBox pcell = glyphs::PrintCell(code).box();
    // In print the screen offset is applied before scaling by 3, while the page offset and the
    // print offset table are added afterwards in print pixels. Scaling those as well would shift
    // the glyph.
    const int pleft = 3 * (60 + SymbolOffsets[code].x) + OffX + PrintSymbolOffsets[code].x - 62;
    const int ptop = 3 * (100 + SymbolOffsets[code].y) + OffY + PrintSymbolOffsets[code].y - 96;
    EXPECT_EQ(InkBox(print_, print_.rect()), QRect(QPoint(pleft + pcell.left, ptop + pcell.top),
                                                   QPoint(pleft + pcell.right, ptop + pcell.bottom)));
}

// The third clef value puts the digit above and the fourth puts it below. Only the edge on the
// digit's side may move; the opposite edge must match the plain clef, which shows that the clef
// itself has not been displaced.
TEST_F(StaveDrawTest, ClefOctaveDigitSitsAboveOrBelow)
{
    MakeStave(1, 100);
    const QImage plain = Render([this] { DrawClef(Surface(), {ckTreble, 0, 0, 0}, 60, 100, false, false, settings.InkColour); });
    const QImage below = Render([this] { DrawClef(Surface(), {ckTreble, 0, 0, 1}, 60, 100, false, false, settings.InkColour); });
    const QImage above = Render([this] { DrawClef(Surface(), {ckTreble, 0, 1, 0}, 60, 100, false, false, settings.InkColour); });
    const QRect clefBox = InkBox(plain, plain.rect());
    EXPECT_GT(InkBox(below, below.rect()).bottom(), clefBox.bottom());
    EXPECT_EQ(InkBox(below, below.rect()).top(), clefBox.top());
    EXPECT_LT(InkBox(above, above.rect()).top(), clefBox.top());
    EXPECT_EQ(InkBox(above, above.rect()).bottom(), clefBox.bottom());
}

// Key signatures draw exactly the glyphs of these explicit calls.
struct KeyCase {
    const char* name;
    int previous;   // ks of an earlier key signature, or 99 for none
    // Positive values count sharps and negative values count flats; 0 is the key without either.
    int ks;
    // Non-zero asks for naturals on the accidentals the new key drops. Going from three flats to
    // none draws them even when this is 0, as there would otherwise be nothing to show for the
    // change.
    int nat;
    std::vector<std::tuple<int, int, int>> glyphs;   // code, x, stave position
};

// Sharps advance 10 pixels and flats 8. Naturals placed before the new key start at 118 instead of
// 120, whereas those for a key that merely loses sharps follow the remaining ones: from four
// sharps to two, the sharps stand at 120 and 130 and the naturals at 140 and 150.
TEST_F(StaveDrawTest, KeySignaturesCancelAndDrawAtTheClefsPositions)
{
    const KeyCase cases[] = {
        {"three flats", 99, -3, 0, {{44, 120, 0}, {44, 128, 3}, {44, 136, -1}}},
        {"two sharps", 99, 2, 0, {{46, 120, 4}, {46, 130, 1}}},
        {"three flats to none: naturals only, 2 pixels early", -3, 0, 0,
         {{48, 118, 0}, {48, 126, 3}, {48, 134, -1}}},
        {"four sharps to two with naturals", 4, 2, 1,
         {{46, 120, 4}, {46, 130, 1}, {48, 140, 5}, {48, 150, 2}}},
        {"four sharps to two without naturals", 4, 2, 0, {{46, 120, 4}, {46, 130, 1}}},
        {"two sharps to one flat with naturals", 2, -1, 1,
         {{48, 118, 4}, {48, 126, 1}, {44, 136, 0}}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new score, because a key signature left over from the previous case
        // would count as the earlier key and add naturals.
        FreshScore();
        MakeStave(1, 100);
        // 99 serves as "none" because 0 is itself a valid key. The earlier signature is put at x
        // 50, left of the drawing at 120, so that it is the key being replaced.
        if (c.previous != 99)
            Append(1, otKeysig, 50).keysig.ks = std::int8_t(c.previous);
        const QImage drawn = Render([&] { DrawKeySignature(score, Surface(), 1, 120, settings.InkColour, false, Key(c.ks, c.nat)); });
        const QImage expected = Render([&] {
            // A position counts half gaps upwards from the centre line, so y falls as p rises: p 3
            // gives 100 - 12 = 88 and p -1 gives 104.
            for (auto [code, x, p] : c.glyphs)
                DrawSymbol(Surface(), std::uint8_t(code), x, 100 - (8 * p) / 2, false, false, settings.InkColour);
        });
        EXPECT_TRUE(drawn == expected);
    }
}

// A key signature opening a system follows the key its part ended the
// system before in (the stave of the same name there), on screen and in
// print: F major, then C major with naturals, draws the natural of the B
// flat; a change to G major cancels the flat first. The same key again, or
// a key of another part before it, cancels nothing.
TEST_F(StaveDrawTest, AKeyChangeOpeningASystemCancelsTheKeyThePartEndedIn)
{
    struct Case {
        const char* name;
        // Compared with the name "Flute" of the stave in system 2; only an equal name makes the
        // earlier key count for it.
        const char* partBefore;   // the name of system 1's stave, in F major
        int ks;
        int nat;
        std::vector<std::tuple<int, int, int>> glyphs;   // code, x, stave position
    };
    const Case cases[] = {
        {"F major to C major with naturals", "Flute", 0, 1, {{48, 118, 0}}},
        {"F major to G major with naturals", "Flute", 1, 1, {{48, 118, 0}, {46, 130, 4}}},
        {"F major again", "Flute", -1, 1, {{44, 120, 0}}},
        {"another part in F major before it", "Oboe", 1, 1, {{46, 120, 4}}},
    };
    for (const bool print : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (print ? ", print" : ", screen"));
            printing = print;
            FreshScore();
            MakeStave(1, 60).sname = c.partBefore;
            Append(1, otKeysig, 50).keysig.ks = -1;
            MakeStave(2, 160).sname = "Flute";
            // The case depends on the two staves lying in different groups. If the fixture put
            // them in one system, the lookup across systems would not be exercised, so the test
            // stops here.
            ASSERT_NE(GetStaveGroup(score, 2).first, GetStaveGroup(score, 1).first) << "two systems";
            const QImage drawn =
                Render([&] { DrawKeySignature(score, Surface(), 2, 120, settings.InkColour, false, Key(c.ks, c.nat)); });
            const QImage expected = Render([&] {
                for (auto [code, x, p] : c.glyphs)
                    DrawSymbol(Surface(), std::uint8_t(code), x, 160 - (8 * p) / 2, false, false, settings.InkColour);
            });
            EXPECT_TRUE(drawn == expected);
            // Two blank images would also compare equal, so this makes sure that something was
            // drawn.
            EXPECT_FALSE(InkBox(drawn, drawn.rect()).isEmpty());
        }
}

TEST_F(StaveDrawTest, KeySignatureFollowsTheClefInForce)
{
    MakeStave(1, 100);
    TScoreObject& clef = Append(1, otClef, 25);
    // In the bass clef each flat sits two positions lower than in the treble: 0 and 3 become -2
    // and 1, which is y 108 and 96. The clef is at x 25, before the key at 120, and so is the one
    // in force.
    clef.clef.clef = ckBass;
    const QImage drawn = Render([this] { DrawKeySignature(score, Surface(), 1, 120, settings.InkColour, false, Key(-2)); });
    const QImage expected = Render([this] {
        DrawSymbol(Surface(), 44, 120, 100 + 8, false, false, settings.InkColour);   // -2
        DrawSymbol(Surface(), 44, 128, 100 - 4, false, false, settings.InkColour);   // 1
    });
    EXPECT_TRUE(drawn == expected);
}

TEST_F(StaveDrawTest, SmallStaveKeyUsesSmallGlyphsAndSteps)
{
    // The third argument makes the stave small. The sharp then uses glyph 122 instead of 46 and
    // advances 6 pixels instead of 10. Position 1 is half of 5, truncated to 2, so y is 98.
    MakeStave(1, 100, 1);
    const QImage drawn = Render([this] { DrawKeySignature(score, Surface(), 1, 120, settings.InkColour, false, Key(2)); });
    const QImage expected = Render([this] {
        DrawSymbol(Surface(), 122, 120, 100 - 10, false, false, settings.InkColour);   // 4 on a gap of 5
        DrawSymbol(Surface(), 122, 126, 100 - 2, false, false, settings.InkColour);    // 1: 5 div 2
    });
    EXPECT_TRUE(drawn == expected);
}

TEST_F(StaveDrawTest, EmptyKeyAfterNoKeyShowsOnlyOnScreen)
{
    MakeStave(1, 100);
    const QImage drawn = Render([this] { DrawKeySignature(score, Surface(), 1, 120, settings.InkColour, false, Key(0)); });
    // With nothing to draw and nothing to cancel, a single natural in the invisible colour marks
    // the object on screen. It stands at 120, without the 2 pixel shift of real cancelling
    // naturals, and it must not reach the print image.
    const QImage expected = Render([this] { DrawSymbol(Surface(), 48, 120, 100, false, false, settings.InvisibleColour); });
    EXPECT_TRUE(drawn == expected);
    EXPECT_FALSE(InkBox(drawn, drawn.rect()).isEmpty());

    printing = true;
    const QImage printed = Render([this] { DrawKeySignature(score, Surface(), 1, 120, settings.InkColour, false, Key(0)); });
    EXPECT_TRUE(InkBox(printed, printed.rect()).isEmpty());
}

// Numbers are centred 5 pixels right of the given x, and the lower one sits two gaps down: 92 + 16
// = 108, or 88 + 10 = 98 on a small stave. The digits used here have code 8 plus the digit, or 190
// plus the digit in the small set.
TEST_F(StaveDrawTest, TimeSignatureNumbers)
{
    MakeStave(1, 100);
    const int w1 = SymbolWidth(9), w2 = SymbolWidth(10);
    struct Case {
        const char* name;
        // The values are upper number, lower number, single figure flag and symbol kind. A
        // non-zero kind replaces the numbers, so kind 3 draws nothing even though 4 and 4 are
        // filled in.
        TTimesigData ts;
        bool small;
        std::vector<std::tuple<int, int, int>> glyphs;   // code, x, y
    };
    const Case cases[] = {
        {"6/8", {6, 8, 0, 0}, false, {{14, 105, 92}, {16, 105, 108}}},
        {"12 over 8: digits either side of x", {12, 8, 0, 0}, false,
         {{9, 105 - (w2 + 3) / 2, 92}, {10, 105 + (w1 + 3) / 2, 92}, {16, 105, 108}}},
        {"one figure, a gap lower", {3, 4, 1, 0}, false, {{11, 105, 100}}},
        {"small stave: small digits 4 higher", {6, 8, 0, 0}, true, {{196, 100, 88}, {198, 100, 98}}},
        {"common time", {4, 4, 0, 1}, false, {{19, 102, 92}}},
        {"cut time", {2, 2, 0, 2}, false, {{20, 102, 92}}},
        {"other symbol kinds draw nothing", {4, 4, 0, 3}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage drawn = Render([&] { DrawTimeSignature(Surface(), c.ts, 100, 92, c.small, false, settings.InkColour); });
        const QImage expected = Render([&] {
            for (auto [code, x, y] : c.glyphs)
                DrawSymbol(Surface(), std::uint8_t(code), x, y, false, false, settings.InkColour);
        });
        EXPECT_TRUE(drawn == expected);
    }
}

TEST_F(StaveDrawTest, ThreeDigitTimeNumber)
{
    MakeStave(1, 100);
    const int w1 = SymbolWidth(9), w2 = SymbolWidth(10), w5 = SymbolWidth(13);
    const QImage drawn = Render([this] { DrawTimeSigNumber(Surface(), 125, 100, 92, false, false, settings.InkColour); });
    const QImage expected = Render([&] {
        // Each digit is shifted by half the widths of the digits on its other side, with 3 pixels
        // between neighbours, so the whole number stays centred on 105. The middle digit moves by
        // half the difference of the outer widths. Integer division makes the grouping of the
        // terms matter to the pixel.
        DrawSymbol(Surface(), 9, 105 - (w2 + w5) / 2 - 3, 92, false, false, settings.InkColour);
        DrawSymbol(Surface(), 10, 105 + (w1 - w5) / 2, 92, false, false, settings.InkColour);
        DrawSymbol(Surface(), 13, 105 + (w1 + w2) / 2 + 3, 92, false, false, settings.InkColour);
    });
    EXPECT_TRUE(drawn == expected);
}

// Here the two digits of 12 stand at fixed distances from the centre, 5 either side or 3 when
// small, unlike time signatures, which use glyph widths. A gap of 5 also moves numbers 5 left and
// 3 up, as in 102, 92 to 97, 89, but leaves the symbol of kind 1 at 102, 92. Kind 15 draws
// nothing.
TEST_F(StaveDrawTest, TimeSymbols)
{
    MakeStave(1, 100);
    struct Case {
        int kind;
        int gap;
        std::vector<std::tuple<int, int, int>> glyphs;   // code, x, y
    };
    const Case cases[] = {
        {0, 8, {{19, 102, 92}}},
        {1, 5, {{239, 102, 92}}},
        {2, 8, {{9, 102, 100}}},
        {2, 5, {{191, 97, 94}}},
        {9, 8, {{14, 102, 92}, {12, 102, 108}}},
        {14, 8, {{9, 97, 92}, {10, 107, 92}, {16, 102, 108}}},
        {14, 5, {{191, 94, 89}, {192, 100, 89}, {198, 97, 99}}},
        {15, 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " gap " << c.gap);
        const QImage drawn = Render([&] { DrawTimeSymbol(Surface(), c.kind, 100, 92, false, settings.InkColour, c.gap); });
        const QImage expected = Render([&] {
            for (auto [code, x, y] : c.glyphs)
                DrawSymbol(Surface(), std::uint8_t(code), x, y, false, false, settings.InkColour);
        });
        EXPECT_TRUE(drawn == expected);
    }
}

TEST_F(StaveDrawTest, BarCountOverAMultiBarRest)
{
    MakeStave(1, 100);
    TScoreObject& rest = Append(1, otSymbolRow, 200);
    rest.sy = SymMultiBarRest;
    rest.y = 100;
    rest.row.spare = 12;   // the cached count
    // The digits are spaced by one fixed step, the width of glyph 17 plus 4, not by their own
    // widths. The first digit stays at the rest's x and the count sits 24 above its y.
    const int s = SymbolWidth(17) + 4;
    const QImage drawn = Render([this] { DrawBarCountNumber(score, Surface(), 1, 1, settings.InkColour, false, false); });
    const QImage expected = Render([&] {
        DrawSymbol(Surface(), 10, 200 + s, 76, false, false, settings.InkColour);   // "2", right first
        DrawSymbol(Surface(), 9, 200, 76, false, false, settings.InkColour);
    });
    EXPECT_TRUE(drawn == expected);

    // Through the dispatcher: the row, then the count.
    const QImage dispatched = Render([this] { DrawObject(score, session, Surface(), 1, 1, settings.InkColour, 0, 0); });
    const QImage row = Render([this] { DrawSymbol(Surface(), SymMultiBarRest, 200, 100, false, false, settings.InkColour); });
    QImage both = expected;
    // Builds the combined picture by copying every non-white pixel of the row onto the image of
    // the count. The dispatcher's output must equal this, which fails if it leaves out either part
    // or draws one twice in different places.
    for (int y = 0; y < both.height(); ++y)
        for (int x = 0; x < both.width(); ++x)
            if (PixelColour(row, x, y) != 0xFFFFFF)
                both.setPixel(x, y, row.pixel(x, y));
    EXPECT_TRUE(dispatched == both);
}

TEST_F(StaveDrawTest, AccidentalObjects)
{
    MakeStave(1, 100);
    // The second value is the kind (1 sharp, -1 flat, -2 double flat, 0 natural), the third
    // selects the small glyphs and the fourth adds parentheses. Small glyphs have their own code,
    // 121 for the flat, while a small stave keeps the normal code and asks for it shrunk.
    TAccidentalData sharp{0, 1, 0, 0, 0};
    TAccidentalData smallFlat{0, -1, 1, 0, 0};
    TAccidentalData smallDoubleFlat{0, -2, 1, 0, 0};
    TAccidentalData unknown{0, 7, 0, 0, 0};
    struct Case {
        const char* name;
        TAccidentalData acc;
        int gap;
        std::vector<std::tuple<int, int, int, bool>> glyphs;   // code, x, y, shrunk
    };
    const Case cases[] = {
        {"sharp, 3 left", sharp, 8, {{46, 97, 100, false}}},
        {"sharp on a small stave is shrunk", sharp, 5, {{46, 97, 100, true}}},
        {"small flat: 2 right, 1 lower", smallFlat, 8, {{121, 99, 101, false}}},
        {"small double flat: two small flats", smallDoubleFlat, 8, {{121, 97, 101, false}, {121, 101, 101, false}}},
        {"unknown kind draws nothing", unknown, 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage drawn = Render([&] { DrawAccidentalObject(Surface(), 100, 100, c.gap, false, settings.InkColour, c.acc); });
        const QImage expected = Render([&] {
            for (auto [code, x, y, shrunk] : c.glyphs)
                DrawSymbol(Surface(), std::uint8_t(code), x, y, shrunk, false, settings.InkColour);
        });
        EXPECT_TRUE(drawn == expected);
    }
}

TEST_F(StaveDrawTest, BracketedAccidentalHasParenthesesEitherSide)
{
    MakeStave(1, 100);
    TAccidentalData acc{0, 0, 0, 1, 0};
    const QImage drawn = Render([&] { DrawAccidentalObject(Surface(), 100, 100, 8, false, settings.InkColour, acc); });
    const QImage bare = Render([&] { DrawSymbol(Surface(), 48, 97, 100, false, false, settings.InkColour); });
    const QRect glyph = InkBox(bare, bare.rect());
    const QRect all = InkBox(drawn, drawn.rect());
    // The bare natural is drawn where the accidental puts it, 3 left of x. Ink must reach more
    // than one pixel past it on both sides, which checks that the parentheses exist without fixing
    // their exact place.
    EXPECT_LT(all.left(), glyph.left() - 1);
    EXPECT_GT(all.right(), glyph.right() + 1);
}

TEST_F(StaveDrawTest, WiggleChainGrowsUpwardsWithItsMarks)
{
    MakeStave(1, 100);
    // The low byte is the number of wiggles and the two higher bits switch on the marks. The chain
    // starts 2 right and 6 below the given point and climbs 8 per wiggle: y 106, 98, 90. One mark
    // shares the lowest wiggle's position and the other the highest one's.
    const std::uint32_t packed = 3 | 1u << 8 | 1u << 16;   // 3 wiggles, top and bottom marks
    const QImage drawn = Render([&] { DrawOrnament(Surface(), 100, 100, settings.InkColour, false, false, packed); });
    const QImage expected = Render([this] {
        DrawSymbol(Surface(), 157, 102, 106, false, false, settings.InkColour);
        DrawSymbol(Surface(), 241, 102, 106, false, false, settings.InkColour);
        DrawSymbol(Surface(), 157, 102, 98, false, false, settings.InkColour);
        DrawSymbol(Surface(), 157, 102, 90, false, false, settings.InkColour);
        DrawSymbol(Surface(), 240, 102, 90, false, false, settings.InkColour);
    });
    EXPECT_TRUE(drawn == expected);
}

TEST_F(StaveDrawTest, DispatcherRoutesTheStaveObjectTypes)
{
    MakeStave(1, 100);
    // Each object is filled in before the next Append, so no reference is used after the object
    // list has grown.
    TScoreObject& clef = Append(1, otClef, 30);
    clef.y = 100;
    clef.clef.clef = ckBass;
    TScoreObject& key = Append(1, otKeysig, 60);
    key.keysig.ks = 3;
    TScoreObject& time = Append(1, otTimesig, 100);
    time.y = 92;
    time.timesig = {3, 4, 0, 0};
    TScoreObject& common = Append(1, otCommonTime, 130);
    common.y = 92;
    common.data[0] = 0;
    TScoreObject& acc = Append(1, otAccidental, 160);
    acc.y = 96;
    acc.accidental = {1, -1, 0, 0, 0};
    TScoreObject& other = Append(1, otOther, 190);
    other.y = 100;
    other.arpeggio = {2, 0, 0};

    // The order must match the order of the Append calls above, since object i is compared with
    // entry i - 1.
    const std::function<void()> direct[] = {
        [this] { DrawClef(Surface(), {ckBass, 0, 0, 0}, 30, 100, false, false, settings.InkColour); },
        [this] { DrawKeySignature(score, Surface(), 1, 60, settings.InkColour, false, Key(3)); },
        [this] { DrawTimeSignature(Surface(), {3, 4, 0, 0}, 100, 92, false, false, settings.InkColour); },
        [this] { DrawTimeSymbol(Surface(), 0, 130, 92, false, settings.InkColour, 8); },
        [this] { DrawAccidentalObject(Surface(), 160, 96, 8, false, settings.InkColour, {1, -1, 0, 0, 0}); },
        [this] { DrawOrnament(Surface(), 190, 100, settings.InkColour, false, false, 2); },
    };
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        const QImage drawn = Render([this, i] { DrawObject(score, session, Surface(), 1, std::uint8_t(i), settings.InkColour, 0, 0); });
        const QImage expected = Render(direct[i - 1]);
        EXPECT_FALSE(InkBox(drawn, drawn.rect()).isEmpty());
        EXPECT_TRUE(drawn == expected);
    }
}

TEST_F(StaveDrawTest, DirectDrawingTwiceRestoresTheImage)
{
    MakeStave(1, 100);
    // This signature is only stored in the score, not drawn. It gives the later one-sharp key four
    // flats to cancel, so the toggle test covers naturals as well.
    Append(1, otKeysig, 40).keysig.ks = -4;
    DrawStaveLines(Surface(), score.Stave(1), settings.InkColour);
    // The stave lines are already in this image, so the toggling is checked over existing ink and
    // not just on a white page.
    const QImage before = screen_.copy();
    const std::function<void()> draws[] = {
        [this] { DrawClef(Surface(), {ckTreble, 0, 1, 0}, 60, 100, false, true, settings.EditColour); },
        [this] { DrawKeySignature(score, Surface(), 1, 120, settings.EditColour, true, Key(1, 1)); },
        [this] { DrawTimeSignature(Surface(), {12, 8, 0, 0}, 160, 92, false, true, settings.EditColour); },
        [this] { DrawAccidentalObject(Surface(), 200, 96, 8, true, settings.EditColour, {1, 1, 0, 1, 0}); },
        [this] { DrawAccidentalObject(Surface(), 230, 96, 8, true, settings.EditColour, {1, 2, 1, 1, 0}); },
        [this] { DrawLedgerLine(Surface(), 100, 260, 7, true, settings.EditColour, -8, 8); },
        [this] { DrawOrnament(Surface(), 290, 100, settings.EditColour, false, true, 3 | 1u << 8); },
        [this] { DrawStaveLinesXor(score, Surface(), 1, 20, 150, settings.EditColour, 5, 300); },
    };
    for (std::size_t i = 0; i < std::size(draws); ++i) {
        SCOPED_TRACE(i);
        // The first call must change the image and the second must restore it exactly. The image
        // carries over from one entry to the next, so an entry that leaves pixels behind makes the
        // following ones fail too.
        draws[i]();
        EXPECT_FALSE(screen_ == before);
        draws[i]();
        EXPECT_TRUE(screen_ == before);
    }
}

TEST_F(StaveDrawTest, BreakMarksShowOnScreenOnlyAndToggle)
{
    TStave& st = MakeStave(1, 100);
    st.maxy = 130;
    const QImage blank = screen_.copy();
    // Without its flag set, neither mark may touch the image.
    DrawSectionBreakMark(score, Surface(), 1);   // flag not set
    DrawPageBreakMark(score, Surface(), 1);
    EXPECT_TRUE(screen_ == blank);

    st.endsec = 1;
    st.pagebreak = 1;
    DrawSectionBreakMark(score, Surface(), 1);
    const QRect section = InkBox(screen_, screen_.rect());
    EXPECT_TRUE(ScreenInk(0, 135));
    EXPECT_TRUE(ScreenInk(PageW - 1, 135));
    EXPECT_LT(section.top(), 130);   // the text stands out of the line
    // The same call erases the mark, so a caller has to keep the draws paired; one repeat too many
    // would leave it on screen.
    DrawSectionBreakMark(score, Surface(), 1);
    EXPECT_TRUE(screen_ == blank);

    DrawPageBreakMark(score, Surface(), 1);
    EXPECT_TRUE(ScreenInk(0, 150));
    DrawPageBreakMark(score, Surface(), 1);
    EXPECT_TRUE(screen_ == blank);

    printing = true;
    DrawPageBreakMark(score, Surface(), 1);
    EXPECT_TRUE(InkBox(print_, print_.rect()).isEmpty());
}

} // namespace
