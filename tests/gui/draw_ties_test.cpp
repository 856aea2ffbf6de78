#include "notation_render_fixture.h"

#include "render/chord_layout.h"
#include "render/gui/draw_ties.h"

namespace {

class TieDrawTest : public NotationRenderTest {
protected:
    // Ink strictly between two page columns (print columns in print mode).
    static QRect TieInk(const QImage& image, int x1, int x2, bool print)
    {
        const QRect area = print ? QRect(PrintX(x1 + 1), 0, 3 * (x2 - x1 - 1), image.height())
                                 : QRect(x1 + 1, 0, x2 - x1 - 1, image.height());
        return InkBox(image, area);
    }

    // Ties note 1 to note 2 with the stave lines hidden, so that nothing but
    // the tie lies between the two heads.
    static void TieFirstTwo(bool above)
    {
        TStave& s = Stave(1);
        s.lines = 0;
        s.objects[2].note.t_lf = 1;
        s.objects[1].note.t_rt = 2;
        s.objects[2].note.t_ov = above;
    }
};

TEST_F(TieDrawTest, TieBendsBetweenTheHeadsOverAndUnder)
{
    struct Case {
        int d, stem;
        bool above;
    };
    const Case cases[] = {{durSemibreve, stemNone, false}, {durSemibreve, stemNone, true},
                          {durCrotchet, stemUp, false},    {durCrotchet, stemDown, true}};
    for (const Case& c : cases)
        for (bool print : {false, true}) {
            SCOPED_TRACE(testing::Message() << "d " << c.d << " above " << c.above << (print ? " print" : " screen"));
            ResetScore();
            MakeStave(1, 100);
            AddNote(1, 100, -1, c.d, c.stem);
            AddNote(1, 160, -1, c.d, c.stem);
            LayoutChord(1, 100, true);
            LayoutChord(1, 160, true);
            TieFirstTwo(c.above);
            PrintMode = print;
            const QImage image = Render([] { DrawNote(1, 2, InkColour, false); });
            // Only the tie lies strictly between the two heads' columns.
            const QRect ink = TieInk(image, 112, 150, print);
            ASSERT_FALSE(ink.isEmpty());
            const int noteY = print ? PrintY(104) : 104;
            if (c.above)
                EXPECT_LT(ink.bottom(), noteY);
            else
                EXPECT_GT(ink.top(), noteY);
            EXPECT_GT(ink.width(), print ? 90 : 30);
            // Without the link nothing is drawn there.
            Stave(1).objects[2].note.t_lf = 0;
            const QImage untied = Render([] { DrawNote(1, 2, InkColour, false); });
            EXPECT_TRUE(TieInk(untied, 112, 150, print).isEmpty());
            PrintMode = false;
        }
}

TEST_F(TieDrawTest, StemUpTieAboveAttachesAtTheStemEnds)
{
    // Notes at one height always tie at the heads; these two differ by a
    // step, so the side decides.
    MakeStave(1, 100);
    AddNote(1, 100, -1, durCrotchet, stemUp);
    AddNote(1, 160, 0, durCrotchet, stemUp);
    LayoutChord(1, 100, true);
    LayoutChord(1, 160, true);
    TieFirstTwo(true);
    TTiePoints below{}, above{}, level{};
    TieEndPoints(1, PackTie(1, 2, false, false), below);
    TieEndPoints(1, PackTie(1, 2, true, false), above);
    const TNoteData& n = Stave(1).objects[1].note;
    // Below: at the heads; above: half way up the stems.
    EXPECT_GE(below[0].y, 104);
    EXPECT_EQ(above[0].y, (n.stemEnd.y + 104) / 2 - 3 - 2);
    EXPECT_LT(above[1].y, above[0].y);
    EXPECT_GT(below[1].y, below[0].y);
    Stave(1).objects[2].y = 104;
    TieEndPoints(1, PackTie(1, 2, true, false), level);
    EXPECT_GE(level[0].y, 104 - 8);
}

TEST_F(TieDrawTest, MiddleRiseGrowsWithLengthAndAvoidsLines)
{
    MakeStave(1, 100).lines = 0;
    struct Case {
        int len;
        bool flat;
        int rise;
    };
    const Case cases[] = {{4, false, 2}, {6, false, 2}, {100, true, 5}, {100, false, 8}, {300, false, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.len);
        EXPECT_EQ(TieMiddleY(1, {0, 130}, {c.len, 130}, c.flat, 1) - 130, c.rise);
        EXPECT_EQ(TieMiddleY(1, {0, 130}, {c.len, 130}, c.flat, -1) - 130, -c.rise);
    }
    // On a five-line stave a middle falling on a line moves 2 away from it.
    Stave(1).lines = 5;
    EXPECT_EQ(NudgeOffStaveLine(1, 108, 1), 110);
    EXPECT_EQ(NudgeOffStaveLine(1, 108, -1), 106);
    EXPECT_EQ(NudgeOffStaveLine(1, 109, 1), 110);
    EXPECT_EQ(NudgeOffStaveLine(1, 107, -1), 106);
    EXPECT_EQ(NudgeOffStaveLine(1, 104, 1), 104);
    EXPECT_EQ(NudgeOffStaveLine(1, 140, 1), 140);
}

TEST_F(TieDrawTest, CloseNotesArePushedApart)
{
    MakeStave(1, 100);
    AddNote(1, 100, -1, durSemibreve, stemNone);
    AddNote(1, 108, -1, durSemibreve, stemNone);
    LayoutChord(1, 100, true);
    LayoutChord(1, 108, true);
    TTiePoints pts{};
    TieEndPoints(1, PackTie(1, 2, false, false), pts);
    EXPECT_GE(pts[2].x - pts[0].x, 4);
    EXPECT_EQ(pts[1].x, (pts[0].x + pts[2].x) / 2);
}

TEST_F(TieDrawTest, InvisibleDrawsNothingAndDottedHasGaps)
{
    MakeStave(1, 100).lines = 0;
    const TTiePoints pts{{{100, 120}, {150, 128}, {200, 120}}};
    const QImage solid = Render([&] { DrawTie(1, pts, InkColour, false, 0, false); });
    const QImage hidden = Render([&] { DrawTie(1, pts, InkColour, false, 0x80, false); });
    const QImage dotted = Render([&] { DrawTie(1, pts, InkColour, false, 1, false); });
    EXPECT_TRUE(InkBox(hidden, hidden.rect()).isEmpty());
    int solidCols = 0, dottedCols = 0;
    for (int x = 100; x <= 200; ++x) {
        solidCols += !InkBox(solid, QRect(x, 0, 1, PageH)).isEmpty();
        dottedCols += !InkBox(dotted, QRect(x, 0, 1, PageH)).isEmpty();
    }
    EXPECT_GE(solidCols, 100);
    EXPECT_GT(dottedCols, 30);
    EXPECT_LT(dottedCols, 70);
    // Erasing in the paper colour removes it.
    Clear();
    DrawTie(1, pts, InkColour, false, 0, false);
    DrawTie(1, pts, PaperColour, false, 0, false);
    EXPECT_TRUE(InkBox(screen_, screen_.rect()).isEmpty());
}

TEST_F(TieDrawTest, HalfTieRunsToTheStaveEnd)
{
    for (bool print : {false, true}) {
        SCOPED_TRACE(print ? "print" : "screen");
        ResetScore();
        MakeStave(1, 100).lines = 0;
        AddNote(1, 100, -1, durSemibreve, stemNone);
        LayoutChord(1, 100, true);
        Stave(1).objects[1].note.t_rt = CrossSystemTie;
        PrintMode = print;
        const QImage image = Render([] { DrawNote(1, 1, InkColour, false); });
        // From x + 6 to the stave's right end (380), bending below the note.
        const QRect ink = TieInk(image, 112, 390, print);
        ASSERT_FALSE(ink.isEmpty());
        if (!print) {
            EXPECT_EQ(ink.right(), 380);
            EXPECT_GE(ink.top(), 104 + 4);
            EXPECT_LE(ink.bottom(), 104 + 4 + 10);
        } else {
            EXPECT_NEAR(ink.right(), PrintX(380), 2);
            EXPECT_GE(ink.top(), PrintY(108) - 1);
        }
        PrintMode = false;
    }
}

} // namespace
