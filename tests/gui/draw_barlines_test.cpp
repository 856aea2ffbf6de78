#include "notation_render_fixture.h"

#include "layout/bar_numbers.h"
#include "model/groups.h"
#include "model/program_settings.h"
#include "render/gui/draw_barlines.h"
#include "render/gui/draw_glyph.h"
#include "render/gui/text_metrics.h"
#include "render/gui/surface.h"

#include <set>
#include <vector>

namespace {

class BarlineDrawTest : public NotationRenderTest {
protected:
    static constexpr int X = 200;    // the bar line's x
    static constexpr int Y1 = 60;    // stave 1
    static constexpr int Y2 = 140;   // stave 2

    void TearDown() override
    {
        SetTextMetrics(nullptr);
        NotationRenderTest::TearDown();
    }

    static TBarlineData Bar(int style)
    {
        TBarlineData bar{};
        bar.btyp = std::uint8_t(style);
        return bar;
    }

    // Two staves in one system, the first joined to the second by bthru.
    void TwoStaveSystem(bool thru)
    {
        MakeStave(1, Y1).join = 1;
        MakeStave(2, Y2);
        score.Stave(1).bthru = thru ? 1 : 0;
    }

    // The screen columns around X with ink in row y.
    std::set<int> ScreenColumns(int y) const
    {
        std::set<int> cols;
        for (int x = X - 20; x <= X + 20; ++x)
            if (ScreenInk(x, y))
                cols.insert(x - X);
        return cols;
    }
    // The print columns around X with ink in print row py, relative to PrintX(X).
    std::set<int> PrintColumns(int py) const
    {
        std::set<int> cols;
        for (int x = PrintX(X) - 60; x <= PrintX(X) + 60; ++x)
            if (PrintInk(x, py))
                cols.insert(x - PrintX(X));
        return cols;
    }

    static std::set<int> Range(int from, int to, std::set<int> more = {})
    {
        for (int i = from; i <= to; ++i)
            more.insert(i);
        return more;
    }
};

// Every band style on one stave: the thin and thick lines at their columns,
// the repeat dots, and the height from the top to the bottom stave line, on
// screen and in print.
TEST_F(BarlineDrawTest, StylesDrawTheirLinesAndDotsOnScreenAndInPrint)
{
    MakeStave(1, Y1);
    struct Row {
        int style;
        std::set<int> screen;        // columns relative to x
        std::vector<int> dots;       // dot centres relative to x
        std::set<int> print;         // print columns relative to 3x
    };
    const Row rows[] = {
        {blNormal, {-1, 0}, {}, Range(-2, 0)},
        {blDouble, {-6, -5, -2, -1}, {}, Range(-17, -12, Range(-5, 0))},
        {blRepeatStart, Range(-4, 0, {4}), {9}, Range(-11, 3, Range(13, 15))},
        {blRepeatEnd, Range(-8, -8, Range(-4, 0)), {-13}, Range(-23, -21, Range(-11, 3))},
        {blRepeatBoth, Range(-2, 2, {-6, 6}), {11, -10}, Range(-17, -15, Range(-5, 9, Range(19, 21)))},
        {blFinal, Range(-8, -7, Range(-4, 0)), {}, Range(-23, -18, Range(-11, 3))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.style);
        printing = false;
        Clear();
        DrawBarline(score, Surface(), 1, Bar(row.style), X, false, settings.InkColour);
        // Row y + 10 lies clear of the dots.
        EXPECT_EQ(ScreenColumns(Y1 + 10), row.screen);
        const QRect box = InkBox(screen_, screen_.rect());
        EXPECT_EQ(box.top(), Y1 - 17);      // the top stave line's row
        EXPECT_EQ(box.bottom(), Y1 + 15);   // the bottom one's
        EXPECT_EQ(PixelColour(screen_, X + *row.screen.begin(), Y1), settings.InkColour);
        for (int dx : row.dots) {
            EXPECT_TRUE(ScreenInk(X + dx, Y1 - 5));
            EXPECT_TRUE(ScreenInk(X + dx, Y1 + 4));
            EXPECT_FALSE(ScreenInk(X + dx, Y1 + 10));
        }

        printing = true;
        Clear();
        DrawBarline(score, Surface(), 1, Bar(row.style), X, false, settings.InkColour);
        EXPECT_EQ(PrintColumns(PrintY(Y1 + 10)), row.print);
        const QRect pbox = InkBox(print_, print_.rect());
        EXPECT_EQ(pbox.top(), PrintY(Y1 - 16) - 1);
        EXPECT_EQ(pbox.bottom(), PrintY(Y1 + 16));
        for (int dx : row.dots)
            EXPECT_TRUE(PrintInk(PrintX(X + dx), PrintY(Y1 + 4)));
    }
}

// The symbol styles draw their glyphs at their offsets from x.
TEST_F(BarlineDrawTest, SymbolStylesDrawTheirGlyphs)
{
    MakeStave(1, Y1);
    struct Row {
        int style;
        std::vector<std::pair<int, int>> glyphs;   // code, x offset
    };
    const Row rows[] = {
        {blDotted, {{224, 4}}},
        {blDoubleDotted, {{224, 0}, {224, 4}}},
        {blHalf, {{225, -1}}},
    };
    for (bool print : {false, true}) {
        printing = print;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.style);
            const QImage expected = Render([&] {
                for (auto [code, dx] : row.glyphs)
                    DrawSymbol(Surface(), std::uint8_t(code), X + dx, Y1, false, false, settings.InkColour);
            });
            const QImage drawn = Render([&] { DrawBarline(score, Surface(), 1, Bar(row.style), X, false, settings.InkColour); });
            EXPECT_FALSE(InkBox(drawn, drawn.rect()).isEmpty());
            EXPECT_EQ(drawn, expected);
        }
    }
}

// The bar line belongs to the system's first stave: the first stave is drawn
// in the asked colour, the others greyed, the join across the gap between
// bthru staves in grey; only staves joined by bthru are bridged.
TEST_F(BarlineDrawTest, SystemColoursAndJoins)
{
    MakeStave(1, Y1).join = 1;
    MakeStave(2, 100).join = 1;
    MakeStave(3, Y2);
    score.Stave(1).bthru = 1;   // joins 1 to 2; 2 to 3 stays apart
    const Colour grey = BarlineOtherStavesColour;
    struct Row {
        Colour asked;
        Colour first;
        Colour others;
    };
    const Row rows[] = {
        {settings.InkColour, settings.InkColour, grey},
        {settings.EditColour, settings.EditColour, grey},
        {settings.SelectingColour, settings.SelectingColour, grey},
        {0x00FF00, settings.InkColour, grey},
        {settings.PutativeColour, settings.PutativeColour, settings.PutativeColour},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.asked);
        Clear();
        DrawBarline(score, Surface(), 1, Bar(blNormal), X, false, row.asked);
        EXPECT_EQ(PixelColour(screen_, X, Y1), row.first);
        EXPECT_EQ(PixelColour(screen_, X, 100), row.others);
        EXPECT_EQ(PixelColour(screen_, X, Y2), row.others);
        EXPECT_EQ(PixelColour(screen_, X, 80), row.others);   // the gap between 1 and 2
        EXPECT_FALSE(ScreenInk(X, 119));                       // none between 2 and 3
    }

    // In print everything is black, the join too.
    printing = true;
    Clear();
    DrawBarline(score, Surface(), 1, Bar(blFinal), X, false, settings.InkColour);
    for (int y : {Y1, 80, 100, Y2})
        EXPECT_EQ(PixelColour(print_, PrintX(X - 2), PrintY(y)), 0u) << y;
    EXPECT_FALSE(PrintInk(PrintX(X - 2), PrintY(119)));
}

TEST_F(BarlineDrawTest, JoinsMatchTheSegmentColumns)
{
    TwoStaveSystem(true);
    for (int style = blNormal; style <= blFinal; ++style) {
        SCOPED_TRACE(style);
        printing = false;
        Clear();
        DrawBarline(score, Surface(), 1, Bar(style), X, false, settings.InkColour);
        EXPECT_EQ(ScreenColumns(100), ScreenColumns(Y1 + 10));
        printing = true;
        Clear();
        DrawBarline(score, Surface(), 1, Bar(style), X, false, settings.InkColour);
        EXPECT_EQ(PrintColumns(PrintY(100)), PrintColumns(PrintY(Y1 + 10)));
    }
}

TEST_F(BarlineDrawTest, OnlyTheFirstStaveOfASystemDraws)
{
    TwoStaveSystem(true);
    for (bool print : {false, true}) {
        printing = print;
        const QImage drawn = Render([this] { DrawBarline(score, Surface(), 2, Bar(blFinal), X, false, settings.InkColour); });
        EXPECT_TRUE(InkBox(drawn, drawn.rect()).isEmpty());
    }
    // A stave whose predecessor is not joined to it starts a system.
    score.Stave(1).join = 0;
    printing = false;
    const QImage drawn = Render([this] { DrawBarline(score, Surface(), 2, Bar(blNormal), X, false, settings.InkColour); });
    EXPECT_EQ(InkBox(drawn, drawn.rect()), QRect(X - 1, Y2 - 17, 2, 33));
}

// Erasing in paper takes out the whole system's bar line, joins included.
TEST_F(BarlineDrawTest, PaperErasesEverything)
{
    TwoStaveSystem(true);
    for (int style = blNormal; style <= blHalf; ++style) {
        SCOPED_TRACE(style);
        Clear();
        DrawBarline(score, Surface(), 1, Bar(style), X, false, settings.InkColour);
        DrawBarline(score, Surface(), 1, Bar(style), X, false, settings.PaperColour);
        EXPECT_TRUE(InkBox(screen_, screen_.rect()).isEmpty());
    }
}

// A one-line stave's bar reaches one gap above and below its line; in print
// the side towards a bthru neighbour stops at the line.
TEST_F(BarlineDrawTest, OneLineStaveBar)
{
    MakeStave(1, Y1).lines = 1;
    Clear();
    DrawBarline(score, Surface(), 1, Bar(blNormal), X, false, settings.InkColour);
    EXPECT_EQ(InkBox(screen_, screen_.rect()), QRect(X - 1, Y1 - 9, 2, 17));

    printing = true;
    Clear();
    DrawBarline(score, Surface(), 1, Bar(blNormal), X, false, settings.InkColour);
    QRect box = InkBox(print_, print_.rect());
    EXPECT_EQ(box.top(), PrintY(Y1 - 8) - 1);
    EXPECT_EQ(box.bottom(), PrintY(Y1 + 8));

    // Joined down to a one-line stave below: each band keeps to the inside
    // of the group (the upper one starts at its line, the lower one ends at
    // its line); the join fills between.
    score.Stave(1).join = 1;
    score.Stave(1).bthru = 1;
    MakeStave(2, Y2).lines = 1;
    Clear();
    PrintBarlineBand(score, Surface(), 1, X - 1);
    box = InkBox(print_, print_.rect());
    EXPECT_EQ(box.top(), PrintY(Y1) - 1);
    EXPECT_EQ(box.bottom(), PrintY(Y1 + 8));
    Clear();
    PrintBarlineBand(score, Surface(), 2, X - 1);
    box = InkBox(print_, print_.rect());
    EXPECT_EQ(box.top(), PrintY(Y2 - 8) - 1);
    EXPECT_EQ(box.bottom(), PrintY(Y2));
    Clear();
    DrawBarline(score, Surface(), 1, Bar(blNormal), X, false, settings.InkColour);
    for (int y = Y1 - 8; y <= Y2; y += 4)
        EXPECT_TRUE(PrintInk(PrintX(X) - 1, PrintY(y))) << y;
}

// A small stave's bar follows its own gap.
TEST_F(BarlineDrawTest, SmallStaveUsesItsGap)
{
    MakeStave(1, Y1, 1);
    const int gap = StaveGap(score, 1);
    ASSERT_NE(gap, 8);
    Clear();
    DrawBarline(score, Surface(), 1, Bar(blNormal), X, false, settings.InkColour);
    EXPECT_EQ(InkBox(screen_, screen_.rect()), QRect(X - 1, Y1 - 2 * gap - 1, 2, 4 * gap + 1));
}

// Drawn directly (exclusive-or), a second identical call restores the page:
// stave lines, bands, dots, symbols, joins and numbers alike.
TEST_F(BarlineDrawTest, DirectDrawingTwiceRestoresThePage)
{
    QtTextMetrics metrics;
    SetTextMetrics(&metrics);
    TwoStaveSystem(true);
    score.Stave(1).showbn = 1;
    score.ScoreSettings.barnumtype = bnpAboveBarline;
    score.ScoreSettings.boxedbarnums = true;
    for (int style = blNormal; style <= blHalf; ++style) {
        SCOPED_TRACE(style);
        Clear();
        DrawStaveLinesRange(score, Surface(), 1, 2, settings.InkColour);
        const QImage before = screen_.copy();
        TBarlineData bar = Bar(style);
        bar.show = 1;
        bar.bn = 12;
        DrawBarline(score, Surface(), 1, bar, X, true, settings.EditColour);
        EXPECT_NE(screen_, before);
        DrawBarline(score, Surface(), 1, bar, X, true, settings.EditColour);
        EXPECT_EQ(screen_, before);
    }
}

// Bar numbers above the bar line: only in the "above the bar line" mode, on
// staves that show them, never 1, forced ones on the first stave only and in
// their own colour, boxed ones framed.
TEST_F(BarlineDrawTest, BarNumbers)
{
    QtTextMetrics metrics;
    SetTextMetrics(&metrics);
    TwoStaveSystem(false);
    score.Stave(1).showbn = 1;
    score.Stave(2).showbn = 1;
    score.ScoreSettings.barnumtype = bnpAboveBarline;
    const TFont& font = score.ScoreSettings.barNumberFont;
    const int h = TextHeightIn(font, "0");
    ASSERT_GT(h, 0);

    // Above the bar line's top row (two gaps up, less one).
    auto numberBox = [&](int sy) { return InkBox(screen_, QRect(X - 30, sy - 16 - h - 6, 61, h + 4)); };
    struct Row {
        const char* what;
        bool show;
        std::uint16_t fbn;
        std::uint16_t bn;
        int type;
        bool onFirst;
        bool onSecond;
    };
    const Row rows[] = {
        {"shown", true, 0, 12, bnpAboveBarline, true, true},
        {"not shown", false, 0, 12, bnpAboveBarline, false, false},
        {"bar 1", true, 0, 1, bnpAboveBarline, false, false},
        {"other mode", true, 0, 12, bnpStaveUpperLeft, false, false},
        {"forced", false, 1, 12, bnpAboveBarline, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        score.ScoreSettings.barnumtype = std::uint8_t(row.type);
        TBarlineData bar = Bar(blNormal);
        bar.show = row.show ? 1 : 0;
        bar.fbn = row.fbn;
        bar.bn = row.bn;
        Clear();
        DrawBarline(score, Surface(), 1, bar, X, false, settings.InkColour);
        EXPECT_EQ(!numberBox(Y1).isEmpty(), row.onFirst);
        EXPECT_EQ(!numberBox(Y2).isEmpty(), row.onSecond);
    }
    score.ScoreSettings.barnumtype = bnpAboveBarline;

    // Centred on x with its bottom at two gaps above the stave's y.
    TBarlineData bar = Bar(blNormal);
    bar.show = 1;
    bar.bn = 12;
    Clear();
    DrawBarline(score, Surface(), 1, bar, X, false, settings.InkColour);
    QRect box = numberBox(Y1);
    EXPECT_NEAR(box.center().x(), X, 2);
    EXPECT_LE(box.bottom(), Y1 - 16);
    EXPECT_GE(box.top(), Y1 - 16 - h);

    // A forced number is dark blue on screen.
    bar.show = 0;
    bar.fbn = 1;
    Clear();
    DrawBarline(score, Surface(), 1, bar, X, false, settings.InkColour);
    box = numberBox(Y1);
    bool blue = false;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            blue = blue || PixelColour(screen_, x, y) == 0x800000;
    EXPECT_TRUE(blue);

    // Boxed: a frame a blank wider than the number on each side, from the
    // number's top (3 higher) to its bottom.
    score.ScoreSettings.boxedbarnums = true;
    bar.fbn = 0;
    bar.show = 1;
    Clear();
    DrawBarline(score, Surface(), 1, bar, X, false, settings.InkColour);
    const int w = ScoreTextWidth(font, "12");
    const int blank = ScoreTextWidth(font, " ");
    const int left = X - w / 2 - blank;
    const int right = X - w / 2 + w + blank;
    const int top = Y1 - 16 - h - 3;
    EXPECT_TRUE(ScreenInk(left, top + h / 2));
    EXPECT_TRUE(ScreenInk(right, top + h / 2));
    EXPECT_TRUE(ScreenInk(X, top));
    EXPECT_TRUE(ScreenInk(X, top + h));
    EXPECT_FALSE(ScreenInk(left - 1, top + h / 2));

    // In print, at three times the page coordinates.
    printing = true;
    Clear();
    DrawBarline(score, Surface(), 1, bar, X, false, settings.InkColour);
    EXPECT_TRUE(PrintInk(PrintX(left) + 1, PrintY(top + h / 2)));
    EXPECT_TRUE(PrintInk(PrintX(X), PrintY(top) + 1));
}

// A band fills exactly its width over the bar height, whether it is made
// of vertical lines (narrow) or of horizontal ones (wider than tall).
TEST_F(BarlineDrawTest, BandsFillTheirRectangle)
{
    MakeStave(1, Y1);
    MakeStave(2, Y2, 1).lines = 1;
    struct Row {
        int stave, width;
        QRect box;
    };
    const Row rows[] = {
        {1, 3, QRect(X, Y1 - 17, 3, 33)},
        {2, 3, QRect(X, Y2 - 6, 3, 11)},
        {2, 20, QRect(X, Y2 - 6, 20, 11)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        const QImage drawn =
            Render([&] { DrawBarBand(score, Surface(), std::uint16_t(row.stave), X, row.width, false, settings.InkColour); });
        EXPECT_EQ(InkBox(drawn, drawn.rect()), row.box);
        int inked = 0;
        for (int y = row.box.top(); y <= row.box.bottom(); ++y)
            for (int x = row.box.left(); x <= row.box.right(); ++x)
                inked += Ink(drawn, x, y);
        EXPECT_EQ(inked, row.box.width() * row.box.height());
        // Drawn directly twice, it leaves nothing.
        Clear();
        DrawBarBand(score, Surface(), std::uint16_t(row.stave), X, row.width, true, settings.InkColour);
        DrawBarBand(score, Surface(), std::uint16_t(row.stave), X, row.width, true, settings.InkColour);
        EXPECT_TRUE(InkBox(screen_, screen_.rect()).isEmpty());
    }
}

// The symbol styles put their glyphs on every stave of the system, greyed
// below the first on screen, and draw no join.
TEST_F(BarlineDrawTest, SymbolStylesAcrossASystem)
{
    TwoStaveSystem(true);
    struct Row {
        int style;
        std::vector<std::pair<int, int>> glyphs;   // code, x offset
    };
    const Row rows[] = {
        {blDotted, {{224, 4}}},
        {blDoubleDotted, {{224, 0}, {224, 4}}},
        {blHalf, {{225, -1}}},
    };
    for (bool print : {false, true}) {
        printing = print;
        const Colour second = print ? settings.InkColour : BarlineOtherStavesColour;
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << row.style << (print ? " print" : " screen"));
            const QImage expected = Render([&] {
                for (auto [code, dx] : row.glyphs) {
                    DrawSymbol(Surface(), std::uint8_t(code), X + dx, Y1, false, false, settings.InkColour);
                    DrawSymbol(Surface(), std::uint8_t(code), X + dx, Y2, false, false, second);
                }
            });
            const QImage drawn = Render([&] { DrawBarline(score, Surface(), 1, Bar(row.style), X, false, settings.InkColour); });
            EXPECT_EQ(drawn, expected);
        }
    }
}

// Joined staves of any size and line count make one unbroken bar line from
// the first stave's top line to the last stave's bottom.
TEST_F(BarlineDrawTest, JoinsBridgeStavesOfAnySize)
{
    MakeStave(1, Y1).join = 1;
    MakeStave(2, 100, 1).join = 1;
    MakeStave(3, Y2).lines = 1;
    score.Stave(1).bthru = 1;
    score.Stave(2).bthru = 1;
    const int top = Y1 - 16, bottom = Y2 + 8;
    for (int style : {blNormal, blFinal}) {
        SCOPED_TRACE(style);
        printing = false;
        Clear();
        DrawBarline(score, Surface(), 1, Bar(style), X, false, settings.InkColour);
        const QRect column = InkBox(screen_, QRect(X - 1, 0, 1, PageH));
        EXPECT_EQ(column.top(), top - 1);
        EXPECT_EQ(column.bottom(), bottom - 1);
        for (int y = top - 1; y < bottom; ++y)
            ASSERT_TRUE(ScreenInk(X - 1, y)) << y;

        printing = true;
        Clear();
        DrawBarline(score, Surface(), 1, Bar(style), X, false, settings.InkColour);
        const int px = PrintX(X) - 1;
        for (int y = PrintY(top); y <= PrintY(bottom) - 1; ++y)
            ASSERT_TRUE(PrintInk(px, y)) << y;
        EXPECT_FALSE(PrintInk(px, PrintY(top) - 3));
        EXPECT_FALSE(PrintInk(px, PrintY(bottom) + 3));
    }
}

// The dispatcher routes bar-line objects here.
TEST_F(BarlineDrawTest, DispatcherDrawsBarlineObjects)
{
    MakeStave(1, Y1);
    TScoreObject& o = Append(1, otBarline, X);
    o.barline = Bar(blFinal);
    Clear();
    DrawObject(score, session, Surface(), 1, 1, settings.InkColour, 0, 0);
    EXPECT_EQ(ScreenColumns(Y1 + 10), Range(-8, -7, Range(-4, 0)));
}

} // namespace
