#include "notation_render_fixture.h"

#include "render/gui/draw_brackets.h"
#include "render/gui/page_image.h"
#include "render/gui/surface.h"
#include "model/program_settings.h"

#include <vector>

namespace {

class BracketDrawTest : public NotationRenderTest {
protected:
    // Two five-line staves (centre lines 60 and 140) in one system.
    void MakePair()
    {
        MakeStave(1, 60).join = 1;
        MakeStave(2, 140);
    }
    // The number of screen rows of column x between y1 and y2 (inclusive)
    // without ink.
    int GapsInColumn(int x, int y1, int y2) const
    {
        int gaps = 0;
        for (int y = y1; y <= y2; ++y)
            gaps += ScreenInk(x, y) ? 0 : 1;
        return gaps;
    }
};

TEST_F(BracketDrawTest, InstallingTheStaveDrawersInstallsTheBracketHooks)
{
    SetPageDrawingHooks({});
    InstallStaveDrawers();
    const TPageDrawingHooks& hooks = PageDrawingHooks();
    EXPECT_EQ(hooks.drawStaveBrackets, &DrawStaveBrackets);
    EXPECT_EQ(hooks.drawBracketTop, &DrawBracketTop);
    EXPECT_EQ(hooks.drawBracketBottom, &DrawBracketBottom);
    EXPECT_EQ(hooks.drawSystemBarline, &DrawSystemBarline);
    EXPECT_EQ(hooks.drawFrameLines, &DrawFrameLines);
}

TEST_F(BracketDrawTest, SystemLineJoinsTheStavesOfASystem)
{
    MakePair();
    // The lone stave of a system has no left line.
    MakeStave(3, 210);
    DrawSystemBarline(score, Surface(), 3, settings.InkColour);
    EXPECT_TRUE(InkBox(screen_, screen_.rect()).isEmpty());

    DrawSystemStart(score, Surface(), 2);
    // From stave 1's top line (44) through the join to stave 2's bottom
    // line (156, the line's last pixel left out).
    EXPECT_EQ(GapsInColumn(20, 44, 155), 0);
    EXPECT_FALSE(ScreenInk(20, 43));
    EXPECT_FALSE(ScreenInk(20, 156));
    EXPECT_EQ(InkBox(screen_, screen_.rect()), QRect(20, 44, 1, 112));

    printing = true;
    Clear();
    DrawSystemStart(score, Surface(), 2);
    // A print band of one page pixel covers print columns 3x + 1 .. 3x + 3.
    for (int y : {44, 100, 150})
        EXPECT_TRUE(PrintInk(PrintX(20) + 1, PrintY(y))) << y;
    EXPECT_FALSE(PrintInk(PrintX(20) - 3, PrintY(100)));
    EXPECT_FALSE(PrintInk(PrintX(20) + 1, PrintY(44) - 6));
}

TEST_F(BracketDrawTest, JoinFromAOneLineStaveLeavesItsCentreLine)
{
    MakeStave(1, 60).join = 1;
    score.Stave(1).lines = 1;
    MakeStave(2, 140);
    DrawSystemBarline(score, Surface(), 1, settings.InkColour);
    // No line across a one-line stave; the join runs from its line to the
    // next stave's top line.
    EXPECT_EQ(InkBox(screen_, screen_.rect()), QRect(20, 60, 1, 64));
}

TEST_F(BracketDrawTest, BracketOverTwoStaves)
{
    MakePair();
    score.Stave(1).bracket = 1;
    score.Stave(1).brackdown = 1;
    score.Stave(2).bracket = 1;
    const auto drawBracket = [this] {
        for (int s = 1; s <= 2; ++s) {
            DrawBracketTop(score, Surface(), s, settings.InkColour);
            DrawSystemBarline(score, Surface(), s, settings.InkColour);
            DrawBracketBottom(score, Surface(), s, settings.InkColour);
        }
    };

    const QImage top = Render([this] { DrawBracketTop(score, Surface(), 1, settings.InkColour); });
    const QImage bottom = Render([this] { DrawBracketBottom(score, Surface(), 2, settings.InkColour); });
    // Only the first stave has the top hook and only the last the bottom.
    EXPECT_TRUE(InkBox(Render([this] { DrawBracketTop(score, Surface(), 2, settings.InkColour); }), screen_.rect()).isEmpty());
    EXPECT_TRUE(InkBox(Render([this] { DrawBracketBottom(score, Surface(), 1, settings.InkColour); }), screen_.rect()).isEmpty());
    const QRect topBox = InkBox(top, top.rect());
    const QRect bottomBox = InkBox(bottom, bottom.rect());
    ASSERT_FALSE(topBox.isEmpty());
    ASSERT_FALSE(bottomBox.isEmpty());
    // The top hook rises above the first stave, the bottom one falls below
    // the second; both start at the thick line.
    EXPECT_LT(topBox.top(), 44);
    EXPECT_GT(bottomBox.bottom(), 156);
    EXPECT_LE(topBox.left(), 17);
    EXPECT_LE(bottomBox.left(), 17);
    EXPECT_GT(topBox.right(), 20);

    drawBracket();
    // The thick line x 15..18 from centre line to centre line; the system
    // line at 20 stays clear of it.
    for (int y : {62, 100, 138}) {
        for (int x = 16; x <= 18; ++x)
            EXPECT_TRUE(ScreenInk(x, y)) << x << "," << y;
        EXPECT_FALSE(ScreenInk(13, y)) << y;
        EXPECT_FALSE(ScreenInk(19, y)) << y;
        EXPECT_TRUE(ScreenInk(20, y)) << y;
    }
    EXPECT_EQ(GapsInColumn(17, 58, 142), 0);

    printing = true;
    Clear();
    drawBracket();
    for (int y : {62, 100, 138}) {
        for (int x = 15; x <= 18; ++x)
            EXPECT_TRUE(PrintInk(PrintX(x) + 1, PrintY(y))) << x << "," << y;
        EXPECT_FALSE(PrintInk(PrintX(14) + 1, PrintY(y))) << y;
        EXPECT_TRUE(PrintInk(PrintX(20) + 1, PrintY(y))) << y;
    }
    // The hooks beyond the outer lines.
    EXPECT_FALSE(InkBox(print_, QRect(0, 0, print_.width(), PrintY(44) - 3)).isEmpty());
    EXPECT_FALSE(InkBox(print_, QRect(0, PrintY(156) + 4, print_.width(), print_.height())).isEmpty());
}

TEST_F(BracketDrawTest, HooksMoveTowardsTheLinesOfOneLineAndSmallStaves)
{
    MakeStave(1, 100).bracket = 1;
    const QRect normalTop = InkBox(Render([this] { DrawBracketTop(score, Surface(), 1, settings.InkColour); }), screen_.rect());
    const QRect normalBottom = InkBox(Render([this] { DrawBracketBottom(score, Surface(), 1, settings.InkColour); }), screen_.rect());
    ASSERT_FALSE(normalTop.isEmpty());
    struct Row {
        int lines, size, shift;
    };
    for (const Row& row : {Row{1, 0, 16}, Row{5, 1, 6}, Row{1, 1, 16}}) {
        SCOPED_TRACE(testing::Message() << row.lines << " lines, size " << row.size);
        score.Stave(1).lines = std::uint8_t(row.lines);
        score.Stave(1).size = std::uint8_t(row.size);
        EXPECT_EQ(InkBox(Render([this] { DrawBracketTop(score, Surface(), 1, settings.InkColour); }), screen_.rect()),
                  normalTop.translated(0, row.shift));
        EXPECT_EQ(InkBox(Render([this] { DrawBracketBottom(score, Surface(), 1, settings.InkColour); }), screen_.rect()),
                  normalBottom.translated(0, -row.shift));
    }
}

TEST_F(BracketDrawTest, CurlyBraceOverAPianoPair)
{
    MakePair();
    score.Stave(1).brace = 1;
    DrawStaveBrackets(score, Surface(), 1, 2, settings.InkColour);
    // Right edge at minx - 2 = 18: one pixel at the ends, the point 9 to its
    // left in the middle, 5 pixels across a quarter of the way down.
    struct Probe {
        int y, from, to;   // ink from..to on row y
    };
    for (const Probe& p : {Probe{44, 17, 17}, Probe{72, 11, 15}, Probe{100, 9, 9}, Probe{128, 11, 15},
                           Probe{156, 17, 17}}) {
        for (int x = p.from; x <= p.to; ++x)
            EXPECT_TRUE(ScreenInk(x, p.y)) << x << "," << p.y;
        EXPECT_FALSE(ScreenInk(p.from - 1, p.y)) << p.y;
        EXPECT_FALSE(ScreenInk(p.to + 1, p.y)) << p.y;
    }
    EXPECT_EQ(InkBox(screen_, screen_.rect()), QRect(9, 44, 9, 113));

    printing = true;
    Clear();
    DrawStaveBrackets(score, Surface(), 1, 2, settings.InkColour);
    // Print pixels: right edge 3 x 18 + 7, rows from 3 x 44 + 4.
    const int px = 3 * 18 + OffX;
    EXPECT_TRUE(PrintInk(px - 1, 3 * 44 + OffY));
    EXPECT_TRUE(PrintInk(px - 25, 3 * 100 + OffY));
    EXPECT_FALSE(PrintInk(px - 26, 3 * 100 + OffY));
    EXPECT_FALSE(PrintInk(px - 24, 3 * 100 + OffY));
    EXPECT_EQ(InkBox(print_, print_.rect()), QRect(px - 25, 3 * 44 + OffY, 25, 3 * 112 + 1));
}

TEST_F(BracketDrawTest, BraceRuns)
{
    struct Case {
        const char* name;
        std::vector<int> braced, bracketed, square;
        int last;
        QRect box;   // empty: nothing drawn
    };
    const Case cases[] = {
        {"pair", {1}, {}, {}, 3, QRect(9, 44, 9, 113)},
        {"two braced then one", {1, 2}, {}, {}, 3, QRect(9, 44, 9, 193)},
        {"run open at the end", {1, 2, 3}, {}, {}, 3, QRect()},
        {"run open at the range's end", {1, 2}, {}, {}, 2, QRect()},
        {"bracket in the run", {1}, {1, 2}, {}, 3, QRect(5, 44, 9, 113)},
        {"bracket on the closing stave", {1}, {2}, {}, 3, QRect(5, 44, 9, 113)},
        {"bracket outside the run", {2}, {1}, {}, 3, QRect(9, 124, 9, 113)},
        // Square: lines of width 2 from x 13 to 18, rows 45 and 153.
        {"square", {1}, {}, {1}, 3, QRect(12, 44, 7, 110)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeStave(1, 60);
        MakeStave(2, 140);
        MakeStave(3, 220);
        for (int s : c.braced)
            score.Stave(s).brace = 1;
        for (int s : c.bracketed)
            score.Stave(s).bracket = 1;
        for (int s : c.square)
            score.Stave(s).sqbrace = 1;
        Clear();
        DrawStaveBrackets(score, Surface(), 1, c.last, settings.InkColour);
        EXPECT_EQ(InkBox(screen_, screen_.rect()), c.box);
    }
}

TEST_F(BracketDrawTest, SquareBraceAtBothScales)
{
    MakePair();
    score.Stave(1).brace = 1;
    score.Stave(1).sqbrace = 1;
    DrawStaveBrackets(score, Surface(), 1, 2, settings.InkColour);
    EXPECT_TRUE(ScreenInk(16, 45));
    EXPECT_TRUE(ScreenInk(13, 100));
    EXPECT_TRUE(ScreenInk(16, 153));
    EXPECT_FALSE(ScreenInk(16, 100));
    EXPECT_FALSE(ScreenInk(20, 100));

    printing = true;
    Clear();
    DrawStaveBrackets(score, Surface(), 1, 2, settings.InkColour);
    const int px = 3 * 18 + OffX;
    EXPECT_TRUE(PrintInk(px - 8, 3 * 44 + OffY + 3));
    EXPECT_TRUE(PrintInk(px - 15, 3 * 100 + OffY));
    EXPECT_TRUE(PrintInk(px - 8, 3 * 156 + OffY - 5));
    EXPECT_FALSE(PrintInk(px - 8, 3 * 100 + OffY));
    EXPECT_FALSE(PrintInk(px - 15, 3 * 44 + OffY - 3));
}

TEST_F(BracketDrawTest, FrameLinesOutlineARectangleAndDirectUndoesThemselves)
{
    DrawFrameLines(Surface(), 30, 40, 60, 70, 1, settings.InkColour, false);
    EXPECT_EQ(InkBox(screen_, screen_.rect()), QRect(30, 40, 31, 31));
    EXPECT_TRUE(ScreenInk(45, 40));
    EXPECT_TRUE(ScreenInk(60, 55));
    EXPECT_TRUE(ScreenInk(45, 70));
    EXPECT_TRUE(ScreenInk(30, 55));
    EXPECT_FALSE(ScreenInk(45, 55));

    Clear();
    DrawFrameLines(Surface(), 30, 40, 60, 70, 1, settings.InkColour, true);
    EXPECT_TRUE(ScreenInk(30, 40));
    DrawFrameLines(Surface(), 30, 40, 60, 70, 1, settings.InkColour, true);
    EXPECT_TRUE(InkBox(screen_, screen_.rect()).isEmpty());
}

} // namespace
