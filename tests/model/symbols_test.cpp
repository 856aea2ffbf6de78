/*
 * Checks the fixed symbol tables and the small functions that read them: bitmap names, clef,
 * barline and note codes, duration names, ink boxes, drawing offsets, dynamics and tuning ratios.
 * Symbol codes run from 0 up to SymbolCount and index several tables, so the tests often sweep the
 * whole range besides checking picked entries. Where a function and a table, or two tables, hold
 * the same fact, both are compared with one expected value. A change to an entry therefore has to
 * be made on purpose in both places.
 */
#include "model/program_settings.h"
#include "model/symbols.h"

#include "model/score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class SymbolsTest : public testing::Test {};

TEST_F(SymbolsTest, BitmapNamesFollowTheTarget)
{
    struct Case {
        int code;
        const char* screen;
    };
    const Case cases[] = {
        {0, "bmACLEF"},     {3, "bmGCLEF"},      {25, "bm4_"},        {105, "bmTURNROT"},
        {124, "bmUSER1"},   {133, "bmUSER0"},    {137, "bmBARSREST"}, {243, "bmNOTHING"},
        {254, "bmNOTHING"}, {255, "bmtinyblack"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SymbolBitmapName(std::uint8_t(c.code), false), c.screen) << c.code;
        // The name for printing is the screen name with an h in front.
        EXPECT_EQ(SymbolBitmapName(std::uint8_t(c.code), true), std::string("h") + c.screen) << c.code;
    }
}

TEST_F(SymbolsTest, ScreenNamesAreFoundWithoutRegardToCase)
{
    EXPECT_EQ(SymbolCodeOfScreenName("bmGCLEF"), 3);
    EXPECT_EQ(SymbolCodeOfScreenName("BMgclef"), 3);
    // Codes 243 and 254 share this name and the search answers 254, which is why the round trip
    // below has to leave one blank out.
    EXPECT_EQ(SymbolCodeOfScreenName("bmnothing"), 254);
    EXPECT_EQ(SymbolCodeOfScreenName("bmTinyBlack"), 255);
    // Only screen names are searched: a print name, like an unknown name, gives -1.
    EXPECT_EQ(SymbolCodeOfScreenName("hbmGCLEF"), -1);
    EXPECT_EQ(SymbolCodeOfScreenName("bmAnchor"), -1);
    // Every code but the second blank finds itself.
    for (int code = 0; code < SymbolCount; ++code) {
        if (code != SymBlank) {
            EXPECT_EQ(SymbolCodeOfScreenName(SymbolScreenName(std::uint8_t(code))), code);
        }
    }
}

TEST(Symbols, ClefCodes)
{
    struct Case {
        int kind, csize, code;
    };
    // Kinds without a clef give the blank symbol, 254. Kind 5 has one picture for both sizes, and
    // for kind 3 size 2 gives the small clef.
    const Case cases[] = {
        {0, 0, 3},   {0, 1, 7},   {1, 0, 2}, {1, 1, 6},   {2, 0, 0},   {2, 1, 4},   {3, 0, 1},
        {3, 2, 5},   {4, 0, 254}, {4, 1, 254}, {5, 0, 226}, {5, 1, 226}, {6, 0, 119}, {7, 0, 254},
    };
    for (const Case& c : cases) {
        // The packed form holds the kind in the lowest byte and the size in the next one, so kind
        // 1 with size 1 is 0x0101. The overload taking the clef record must agree.
        EXPECT_EQ(ClefCode(std::uint32_t(c.kind) | std::uint32_t(c.csize) << 8), c.code)
            << "kind " << c.kind << " csize " << c.csize;
        TClefData clef{std::uint8_t(c.kind), std::uint8_t(c.csize), 1, 0};
        EXPECT_EQ(ClefCode(clef), c.code);
    }
    // The octave-mark bytes above the size byte change nothing.
    EXPECT_EQ(ClefCode(0x01000101u), 6);
}

TEST(Symbols, WizardClefPictures)
{
    EXPECT_EQ(ClefBitmapName(0, false), "bmGclef");
    EXPECT_EQ(ClefBitmapName(0, true), "bmGclef2");
    EXPECT_EQ(ClefBitmapName(1, true), "bmFclef2");
    EXPECT_EQ(ClefBitmapName(2, false), "bmAclef");
    EXPECT_EQ(ClefBitmapName(3, false), "bmAclef");   // the tenor clef shows the alto picture
    EXPECT_EQ(ClefBitmapName(5, true), "bmperc1");
    EXPECT_EQ(ClefBitmapName(6, false), "bmperc2");
    // A kind without a picture gives an empty name, not the blank symbol's name.
    EXPECT_EQ(ClefBitmapName(4, false), "");
    // The pictures are those of the clefs' symbol codes.
    EXPECT_EQ(SymbolCodeOfScreenName(ClefBitmapName(0, true)), 7);
    EXPECT_EQ(SymbolCodeOfScreenName(ClefBitmapName(2, true)), 4);
    EXPECT_EQ(SymbolCodeOfScreenName(ClefBitmapName(6, false)), 119);
}

TEST(Symbols, BarLineGlyphs)
{
    struct Case {
        int btyp, lines;
        bool single;
        int code;
    };
    // In these rows a stave of one line ignores the barline type: 225 when it stands single,
    // otherwise the blank 254. Types 10 and 255 are past the known ones and give 0.
    const Case cases[] = {
        {0, 5, false, 39},  {1, 5, false, 40},  {2, 5, false, 67},  {3, 5, false, 68},
        {4, 5, false, 69},  {5, 5, false, 41},  {6, 5, false, 224}, {7, 5, true, 224},
        {8, 5, false, 225}, {9, 5, false, 39},  {10, 5, false, 0},  {255, 3, false, 0},
        {0, 1, true, 225},  {5, 1, true, 225},  {0, 1, false, 254}, {7, 1, false, 254},
    };
    for (const Case& c : cases) {
        // Clears the other fields, so the result depends only on the type set next.
        TBarlineData bar{};
        bar.btyp = std::uint8_t(c.btyp);
        EXPECT_EQ(SymbolCodeForStyle(bar, c.lines, c.single), c.code)
            << "btyp " << c.btyp << " lines " << c.lines << " single " << c.single;
    }
}

TEST(Symbols, NoteSymbols)
{
    struct Case {
        int d, s, n, code;
    };
    const Case cases[] = {
        {3, 0, 0, 26},  {5, 0, 2, 254}, {0, 0, 0, 21},  {0, 3, 4, 103}, {1, 1, 3, 120},
        {2, 2, 0, 22},  {3, 2, 5, 255}, {4, 3, 2, 93},  {4, 3, 5, 91},  {5, 1, 5, 98},
        {7, 0, 1, 95},  {7, 1, 1, 96},  {7, 3, 5, 22},  {6, 1, 3, 100}, {1, 0, 6, 0},
    };
    for (const Case& c : cases) {
        // Each duration takes 35 entries, five rows of 7, of which four are used. For d 4, s 3, n
        // 2 the index is 140 + 21 + 2 = 163.
        EXPECT_EQ(NoteSymbolTable[std::size_t(c.d * 35 + c.s * 7 + c.n)], c.code)
            << "d " << c.d << " s " << c.s << " n " << c.n;
        EXPECT_EQ(NoteSymbol(c.d, c.s, c.n), c.code);
    }
    // Column 6 and the seven entries after each duration's four rows are zero.
    for (int d = 0; d < 8; ++d) {
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(NoteSymbolTable[std::size_t(d * 35 + s * 7 + 6)], 0);
        for (int i = 28; i < 35; ++i)
            EXPECT_EQ(NoteSymbolTable[std::size_t(d * 35 + i)], 0);
    }
    // Duration 8 would start at index 280, past the eight blocks, and stem 4 would fall into the
    // unused row. Both give 0.
    EXPECT_EQ(NoteSymbol(8, 0, 0), 0);
    EXPECT_EQ(NoteSymbol(3, 4, 0), 0);
}

TEST_F(SymbolsTest, DurationNamesByTerminology)
{
    EXPECT_STREQ(DurationName(0, 0), "Breve");
    EXPECT_STREQ(DurationName(7, 0), "Hemidemisemiquaver");
    // Index 8 is one past the real durations and serves as the choice in dialogs that leaves the
    // length alone. From 9 on there is only an empty string, never a null pointer to compare.
    EXPECT_STREQ(DurationName(8, 0), "No change");
    EXPECT_STREQ(DurationName(0, 1), "Double whole note");
    EXPECT_STREQ(DurationName(6, 1), "Thirty-second note");
    EXPECT_STREQ(DurationName(8, 1), "No change");
    EXPECT_STREQ(DurationName(9, 1), "");
    for (const auto& names : DurationNames)
        for (const char* name : names)
            EXPECT_LE(std::string(name).size(), 18u) << name;
}

TEST(Symbols, InkBoxesOfTheTwoCopies)
{
    // The stem-up flag pictures take in the head (left of code 25 plus 17)
    // in the first copy only.
    EXPECT_EQ(SymbolMetrics(28), (SymbolBox{17, 34, 0, 26}));
    EXPECT_EQ(LayoutSymbolMetrics(28), (SymbolBox{25, 34, 0, 26}));
    EXPECT_EQ(SymbolMetrics(25).left, 0);
    for (std::uint8_t code : {28, 30, 32, 34}) {
        EXPECT_EQ(SymbolMetrics(code).left, 17) << int(code);
        EXPECT_EQ(SymbolMetrics(code).right, LayoutSymbolMetrics(code).right);
    }
    // Every other code is the same in both copies.
    for (int code = 0; code < SymbolCount; ++code) {
        if (code != 28 && code != 30 && code != 32 && code != 34) {
            EXPECT_EQ(SymbolMetrics(std::uint8_t(code)), LayoutSymbolMetrics(std::uint8_t(code))) << code;
        }
    }

    // Empty pictures and the fixed boxes.
    EXPECT_EQ(SymbolMetrics(243), EmptySymbolBox);
    // This box is empty because its left edge lies beyond its right edge, so code that subtracts
    // the two must expect a negative number.
    EXPECT_EQ(SymbolMetrics(254), (SymbolBox{41, 0, 64, 0}));
    EXPECT_EQ(SymbolMetrics(124), EmptySymbolBox);
    EXPECT_EQ(SymbolMetrics(97), (SymbolBox{16, 29, 29, 32}));
    EXPECT_EQ(SymbolMetrics(119), (SymbolBox{18, 31, 6, 35}));
    EXPECT_EQ(SymbolMetrics(224), (SymbolBox{15, 17, 19, 44}));
    EXPECT_EQ(SymbolMetrics(225), (SymbolBox{18, 21, 24, 39}));
}

TEST(Symbols, SymbolWidth)
{
    // The width is right less left, 34 - 17 = 17. With the left edge of the layout copy it would
    // be only 9.
    EXPECT_EQ(SymbolWidth(28), 17);    // from the adjusted left edge
    EXPECT_EQ(SymbolWidth(3), 20);     // the treble clef, 7..27
    // 0 - 41 is negative and is raised to 0, so callers never get a width below zero.
    EXPECT_EQ(SymbolWidth(254), 0);    // empty: right - left is negative
    EXPECT_EQ(SymbolWidth(46), 8);
    for (int code = 0; code < SymbolCount; ++code) {
        const int w = SymbolWidth(std::uint8_t(code));
        EXPECT_GE(w, 0);
        EXPECT_LE(w, 31);
    }
}

TEST(Symbols, DrawingOffsets)
{
    struct Case {
        int code, x, y, px, py;
    };
    // Screen and print offsets are separate tables and neither follows from the other: code 34
    // moves by 1, -16 on screen but by -3, 0 in print.
    const Case cases[] = {
        {0, 0, 1, 0, 0},     {17, 0, -1, 0, 0},  {21, 0, 0, -2, 0},   {25, 2, -1, -9, 3},
        {34, 1, -16, -3, 0}, {35, 0, 12, -2, 0}, {76, 5, 25, 0, 0},   {96, 0, 14, 5, 0},
        {103, 2, -1, -3, 2}, {118, -10, 0, 0, 0}, {156, 0, -1, -2, 0}, {199, 0, 0, 0, 2},
        {237, 8, -5, 0, 3},  {253, 4, 0, 0, 0},  {254, 0, 0, 0, 0},   {255, 3, -1, 1, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SymbolOffsets[std::size_t(c.code)].x, c.x) << c.code;
        EXPECT_EQ(SymbolOffsets[std::size_t(c.code)].y, c.y) << c.code;
        EXPECT_EQ(PrintSymbolOffsets[std::size_t(c.code)].x, c.px) << c.code;
        EXPECT_EQ(PrintSymbolOffsets[std::size_t(c.code)].y, c.py) << c.code;
    }
}

TEST(Symbols, Dynamics)
{
    // Pairs of symbol code and velocity, from softest to loudest. The codes do not rise with
    // loudness: 159 comes first and 160 last.
    const int marks[][2] = {{159, 40}, {138, 50}, {139, 60}, {140, 75},
                            {141, 90}, {142, 105}, {143, 120}, {160, 127}};
    int found = 0;
    // -1 marks a symbol that sets no velocity. Counting the others over the whole table shows that
    // nothing beyond the eight marks slipped in.
    for (int code = 0; code < SymbolCount; ++code)
        if (DynamicsVelocityTable[std::size_t(code)] != -1)
            ++found;
    EXPECT_EQ(found, 8);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(DynamicsVelocityTable[std::size_t(marks[i][0])], marks[i][1]);
        // The second table holds the same velocities by level instead of by symbol code, so the
        // two must be changed together.
        EXPECT_EQ(DynamicLevelVelocities[i], marks[i][1]);
    }
    for (int accent : {144, 145, 167})
        EXPECT_EQ(DynamicsVelocityTable[std::size_t(accent)], -1);
}

TEST(Symbols, LengthsAndTunings)
{
    // The value halves from one duration to the next: 8 halved seven times is 0.0625, which is
    // exact in binary. Index 8, the entry for no change, has no length.
    EXPECT_EQ(NoteValueFactor[0], 8);
    EXPECT_EQ(NoteValueFactor[7], 0.0625);
    EXPECT_EQ(NoteValueFactor[8], 0);
    EXPECT_EQ(DotFactor[0], 1);
    // Three dots add a half, a quarter and an eighth: 1 + 0.5 + 0.25 + 0.125 = 1.875.
    EXPECT_EQ(DotFactor[3], 1.875);

    // Row 0 is equal temperament, where each semitone multiplies the frequency by the twelfth root
    // of two. The tolerance allows for rounding in pow.
    for (int n = 0; n < 12; ++n)
        EXPECT_NEAR(SemitoneRatioTable[0][std::size_t(n)], std::pow(2.0, n / 12.0), 1e-12) << n;
    // 2187 / 2048 is 3 to the 7th over 2 to the 11th, a semitone built from pure fifths.
    EXPECT_DOUBLE_EQ(SemitoneRatioTable[1][1], 2187.0 / 2048);
    EXPECT_DOUBLE_EQ(SemitoneRatioTable[2][11], 15.0 / 8);
    EXPECT_DOUBLE_EQ(SemitoneRatioTable[3][6], 1.397566);
    // From row 4 on the entries checked are not frequency ratios, as 19.3, 50 and -100 show, so
    // these rows cannot be used as multipliers like the first four.
    EXPECT_DOUBLE_EQ(SemitoneRatioTable[4][1], 19.3);
    EXPECT_DOUBLE_EQ(SemitoneRatioTable[5][11], 50);
    EXPECT_DOUBLE_EQ(SemitoneRatioTable[6][8], 100);
    EXPECT_DOUBLE_EQ(SemitoneRatioTable[6][1], -100);
}

} // namespace
