#include "notation_render_fixture.h"

#include "layout/beam_geometry.h"
#include "model/chord_layout.h"
#include "render/gui/draw_ties.h"

#include "model/program_settings.h"
#include "model/signature_widths.h"
#include "model/symbols.h"
#include "model/utilities.h"
#include "render/gui/surface.h"

#include <algorithm>

namespace {

class TieDrawTest : public NotationRenderTest {
protected:
    // Ink strictly between two page columns (print columns in print mode).
    QRect TieInk(const QImage& image, int x1, int x2, bool print) const
    {
        const QRect area = print ? QRect(PrintX(x1 + 1), 0, 3 * (x2 - x1 - 1), image.height())
                                 : QRect(x1 + 1, 0, x2 - x1 - 1, image.height());
        return InkBox(image, area);
    }

    // Ties note 1 to note 2 with the stave lines hidden, so that nothing but
    // the tie lies between the two heads.
    void TieFirstTwo(bool above)
    {
        TStave& s = score.Stave(1);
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
            FreshScore();
            MakeStave(1, 100);
            AddNote(1, 100, -1, c.d, c.stem);
            AddNote(1, 160, -1, c.d, c.stem);
            LayoutChord(score, 1, 100, true);
            LayoutChord(score, 1, 160, true);
            TieFirstTwo(c.above);
            printing = print;
            const QImage image = Render([this] { DrawNote(score, session, Surface(), 1, 2, settings.InkColour, false); });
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
            score.Stave(1).objects[2].note.t_lf = 0;
            const QImage untied = Render([this] { DrawNote(score, session, Surface(), 1, 2, settings.InkColour, false); });
            EXPECT_TRUE(TieInk(untied, 112, 150, print).isEmpty());
            printing = false;
        }
}

TEST_F(TieDrawTest, InvisibleDrawsNothingAndDottedHasGaps)
{
    MakeStave(1, 100).lines = 0;
    const TTiePoints pts{{{100, 120}, {150, 128}, {200, 120}}};
    const QImage solid = Render([&] { DrawTie(score, Surface(), 1, pts, settings.InkColour, false, 0, false); });
    const QImage hidden = Render([&] { DrawTie(score, Surface(), 1, pts, settings.InkColour, false, 0x80, false); });
    const QImage dotted = Render([&] { DrawTie(score, Surface(), 1, pts, settings.InkColour, false, 1, false); });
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
    DrawTie(score, Surface(), 1, pts, settings.InkColour, false, 0, false);
    DrawTie(score, Surface(), 1, pts, settings.PaperColour, false, 0, false);
    EXPECT_TRUE(InkBox(screen_, screen_.rect()).isEmpty());
}

TEST_F(TieDrawTest, HalfTieRunsToTheStaveEnd)
{
    for (bool print : {false, true}) {
        SCOPED_TRACE(print ? "print" : "screen");
        FreshScore();
        MakeStave(1, 100).lines = 0;
        AddNote(1, 100, -1, durSemibreve, stemNone);
        LayoutChord(score, 1, 100, true);
        score.Stave(1).objects[1].note.t_rt = CrossSystemTie;
        printing = print;
        const QImage image = Render([this] { DrawNote(score, session, Surface(), 1, 1, settings.InkColour, false); });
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
        printing = false;
    }
}

// A tie into the next system: each system draws its half, the first from
// the note to its stave's end, the second from past the clef and key
// signature to the note; both bend the way the continuing note says.
TEST_F(TieDrawTest, TieAcrossTheSystemBreakDrawsTwoHalves)
{
    for (bool samePage : {true, false}) {
        SCOPED_TRACE(samePage ? "same page" : "next page");
        FreshScore();
        TStave& s1 = MakeStave(1, 60);
        TStave& s2 = MakeStave(2, 160);
        s1.sname = "Violin";
        s2.sname = "violin ";
        s1.lines = s2.lines = 0;
        s2.pagen = samePage ? 1 : 2;
        AddNote(1, 300, -1, durSemibreve, stemNone).note.t_rt = CrossSystemTie;
        TScoreObject& clef = Append(2, otClef, 26);
        clef.y = 160;
        clef.sy = 0;
        TScoreObject& key = Append(2, otKeysig, 50);
        key.y = 160;
        key.keysig.ks = 3;
        TScoreObject& cont = AddNote(2, 200, -1, durSemibreve, stemNone);
        cont.note.t_lf = CrossSystemTie;
        cont.note.t_ov = 1;   // above
        // Neither the invisible nor the dotted bit touches a half tie.
        score.Stave(1).objects[1].note.tieFlags = 0x81;
        cont.note.tieFlags = 0x81;
        LayoutChord(score, 1, 300, true);
        LayoutChord(score, 2, 200, true);

        const QImage image = Render([this] { DrawNote(score, session, Surface(), 2, 3, settings.InkColour, false); });
        const int x0 = std::max(26 + SymbolWidth(0) / 2,
                                50 + KeySigWidth(score, 2, 2, std::uint32_t(std::uint8_t(3))));
        // The second half: solid from x0 to the note's x - 6, above the note.
        const QRect second = InkBox(image, QRect(0, 110, 194, 100));
        ASSERT_FALSE(second.isEmpty());
        EXPECT_NEAR(second.left(), x0, 1);
        EXPECT_LE(second.bottom(), 164 - 4);
        for (int x = x0 + 1; x < 194; ++x)
            EXPECT_FALSE(InkBox(image, QRect(x, 110, 1, 100)).isEmpty()) << x;
        // The first half only when its system lies on the same page, from
        // the note's x + 6 to the stave's end, bent the same way.
        const QRect first = InkBox(image, QRect(0, 0, PageW, 110));
        EXPECT_EQ(!first.isEmpty(), samePage);
        if (samePage) {
            EXPECT_NEAR(first.left(), 306, 1);
            EXPECT_EQ(first.right(), 380);
            EXPECT_LE(first.bottom(), 64 - 4);
            // The half takes the bend of its continuation without storing it.
            EXPECT_EQ(score.Stave(1).objects[1].note.t_ov, 0);
        }
    }
}

// A flat tie rises by the unscaled factor, unless its ends are nearly
// above each other.
TEST_F(TieDrawTest, FlatTieUnlessNearlyVertical)
{
    MakeStave(1, 100).lines = 0;
    AddNote(1, 100, -1, durSemibreve, stemNone);
    AddNote(1, 200, -1, durSemibreve, stemNone);
    AddNote(1, 300, 6, durSemibreve, stemNone);
    AddNote(1, 302, -6, durSemibreve, stemNone);
    for (int x : {100, 200, 300, 302})
        LayoutChord(score, 1, x, true);
    TTiePoints flat{}, curved{}, steep{};
    EXPECT_TRUE(TieEndPoints(score, Surface().Layout(), 1, PackTie(1, 2, false, true), flat));
    EXPECT_FALSE(TieEndPoints(score, Surface().Layout(), 1, PackTie(1, 2, false, false), curved));
    EXPECT_FALSE(TieEndPoints(score, Surface().Layout(), 1, PackTie(3, 4, false, true), steep));
    const int len = flat[2].x - flat[0].x;
    ASSERT_GT(len, 5);
    ASSERT_LE(len, 100);
    // 1 to 5 pixels over 6 to 100 pixels, half as much again when curved.
    const int base = 1 + MulDiv(4, len - 6, 94);
    EXPECT_EQ(flat[1].y - flat[0].y, base);
    EXPECT_EQ(curved[1].y - curved[0].y, int(RoundHalfEven(base * 1.5)));
    // The flat one draws no lower than its middle point.
    const QImage image = Render([&] { DrawTie(score, Surface(), 1, flat, settings.InkColour, true, 4, false); });
    EXPECT_LE(InkBox(image, image.rect()).bottom(), flat[1].y + 1);
}

// The invisible bit hides a tie drawn by its note; the heads stay.
TEST_F(TieDrawTest, InvisibleTieOfANote)
{
    MakeStave(1, 100).lines = 0;
    AddNote(1, 100, -1, durSemibreve, stemNone);
    AddNote(1, 160, -1, durSemibreve, stemNone);
    LayoutChord(score, 1, 100, true);
    LayoutChord(score, 1, 160, true);
    TieFirstTwo(false);
    const QImage shown = Render([this] { DrawNote(score, session, Surface(), 1, 2, settings.InkColour, false); });
    score.Stave(1).objects[2].note.tieFlags = 0x80;
    const QImage hidden = Render([this] { DrawNote(score, session, Surface(), 1, 2, settings.InkColour, false); });
    EXPECT_FALSE(TieInk(shown, 112, 150, false).isEmpty());
    EXPECT_TRUE(TieInk(hidden, 112, 150, false).isEmpty());
    EXPECT_FALSE(InkBox(hidden, QRect(155, 90, 30, 30)).isEmpty());
}

} // namespace
