/*
 * Draws score texts and judges them by the pixels they leave, not by stored pictures. Each drawing
 * is reduced to a set of ink coordinates, which is then held against font measures, a second
 * rendering, Qt's own painter or a copy of the page taken beforehand. The fixture supplies the
 * page, the print image and the settings, and adds one font and one set of metrics. Only the test
 * that measures widths through the program installs those metrics globally, and the fixture takes
 * them out again.
 */
#include "canvas_fixture.h"

#include "model/cp1252.h"
#include "model/services.h"
#include "render/glyph_cells.h"
#include "render/gui/score_text.h"
#include "render/gui/surface.h"
#include "render/gui/text_glyphs.h"
#include "render/gui/text_metrics.h"

#include <QPainter>

#include <string>

namespace {

class ScoreTextTest : public CanvasTest {
protected:
    void TearDown() override
    {
        // The installed pointer may be the address of metrics_, which dies with this fixture.
        // Clearing it after each test keeps the next one from measuring through a dead object.
        SetTextMetrics(nullptr);
        CanvasTest::TearDown();
    }

    const TFont font_{"DejaVu Sans", 12, 0, 1};
    QtTextMetrics metrics_;
};

TEST_F(ScoreTextTest, AccidentalPicturesFollowTheFontSize)
{
    // The number in a picture's name is not the font size: sizes 12 and 14 both lead to 015, size
    // 15 to 026, and 44 and 45 to 040 and 050. The y offset belongs to the same choice, so name
    // and offset are checked together.
    struct Case {
        int size;
        char code;
        const char* name;
        int x, y;
    };
    const Case cases[] = {
        {-12, TextSharp, "bmSHARP006", 3, -10}, {7, TextNatural, "bmNAT010", 2, -24},
        {12, TextSharp, "bmSHARP015", 1, -36},  {14, TextFlat, "bmFLAT015", 1, -35},
        {15, TextNatural, "bmNAT026", 1, -58},  {35, TextFlat, "bmFLAT032", 3, -77},
        {44, TextSharp, "bmSHARP040", 3, -95},  {45, TextFlat, "bmFLAT050", 3, -115},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AccidentalBitmapName(c.size, c.code, false), c.name) << c.size;
        const TAccidentalOffset off = AccidentalGlyphOffset(c.size, c.code);
        EXPECT_EQ(off.x, c.x) << c.size;
        EXPECT_EQ(off.y, c.y) << c.size;
    }
    // The last argument puts an "h" in front of the name and leaves the picture's number as it is
    // for size 12 above.
    EXPECT_EQ(AccidentalBitmapName(12, TextSharp, true), "hbmSHARP015");
}

TEST_F(ScoreTextTest, InlineSharpStandsAfterItsLetterInsideTheText)
{
    for (int scale : {1, 3}) {
        const TFont drawn = ScaleCanvasFont(font_, scale);
        // A rendered cell leaves the width of an "M" free before the first letter, so positions
        // inside it are counted from M.
        const int M = metrics_.TextWidth(drawn, "M");
        const int wC = metrics_.TextWidth(drawn, "C");
        const int H = metrics_.TextHeight(drawn, "C");
        const PixelSet plain = CellInk(RenderScoreText("C", font_, scale));
        const PixelSet sharp = CellInk(RenderScoreText(std::string("C") + TextSharp, font_, scale));
        PixelSet added;
        for (const auto& p : sharp)
            if (!plain.count(p))
                added.insert(p);
        // The letter's own pixels must all survive, so a sign that moves or covers the C fails
        // here, and what is left over in added is the sign alone.
        for (const auto& p : plain)
            EXPECT_TRUE(sharp.count(p));
        ASSERT_FALSE(added.empty()) << scale;
        const QRect box = Bounds(added);
        // One pixel (three in print) right of the C's cell, inside the
        // text's height and about as tall as a letter.
        EXPECT_EQ(box.left(), M + wC + 1 * scale) << scale;
        EXPECT_GE(box.top(), 0);
        EXPECT_LT(box.bottom(), H);
        EXPECT_GT(box.height(), H / 2) << scale;
        // The sign is given the room of a "d" in the same font, with three pixels of slack per
        // scale step.
        EXPECT_LE(box.right(), M + wC + metrics_.TextWidth(drawn, "d") + 3 * scale) << scale;
    }
}

TEST_F(ScoreTextTest, HardSpaceTakesTheRoomOfAnIAndCodesMeasureAsLetters)
{
    const PixelSet ab = CellInk(RenderScoreText(std::string("a") + TextHardSpace + "b", font_, 1));
    const PixelSet aib = CellInk(RenderScoreText("aib", font_, 1));
    const PixelSet ai = CellInk(RenderScoreText("ai", font_, 1));
    const PixelSet a = CellInk(RenderScoreText("a", font_, 1));
    PixelSet expected = aib;
    // Ink that "ai" has and "a" lacks belongs to the i. Erasing it from "aib" leaves a and b with
    // a gap exactly one i wide, which is what the hard space must produce.
    for (const auto& p : ai)
        if (!a.count(p))
            expected.erase(p);   // the i's own pixels
    EXPECT_EQ(ab, expected);

    // The measure is the installed one, with the codes as "d" and "i".
    SetTextMetrics(&metrics_);
    EXPECT_EQ(ScoreTextWidth(font_, std::string("A") + TextNatural + "B"), metrics_.TextWidth(font_, "AdB"));
    EXPECT_EQ(ScoreTextWidth(font_, std::string("A") + TextHardSpace + "B"),
              metrics_.TextWidth(font_, "AiB"));
    // The work copy keeps one letter for each code, so its length equals that of the text.
    EXPECT_EQ(ScoreTextWorkCopy(std::string("x") + TextSharp + TextFlat + TextHardSpace), "xddi");
}

// Letters copied from the face's pictures must land on the very pixels the
// painter writes the whole text on, and measure as the layout measures them;
// letters the shaper joins ("ffi") and letters above the painter's cached
// size (a title printed at three times) go to the painter itself. A text
// printed wider than three screen widths is squeezed across, letter by
// letter as its whole picture is (which a direct text is drawn from).
TEST_F(ScoreTextTest, LettersLandWhereThePainterWritesThem)
{
    struct Case {
        TFont font;
        const char* text;   // UTF-8
        int scale;
        bool fromFace;
    };
    const Case cases[] = {
        {{"Arial", 10, 0, 1}, "Allegro ma non troppo", 1, true},
        {{"Times New Roman", 12, fsBold, 1}, "Gmaj7/B", 1, true},
        {{"Arial", 11, fsItalic, 1}, "fly away, Wave!", 1, true},
        {{"Courier New", 10, 0, 1}, "Tschüß, 5 €", 1, true},
        {{"Times New Roman", 14, fsItalic, 1}, "dolce e cantabile", 3, true},
        {{"Arial", 12, 0, 1}, "Andante", 3, true},
        {{"Arial", 10, 0, 1}, "Kyrie eleison", 3, true},
        {{"Times New Roman", 20, fsBold, 1}, "Sonatina", 3, false},
        {{"DejaVu Sans", 12, 0, 1}, "office", 1, false},
        {{"DejaVu Serif", 11, fsBold, 1}, "Waffle", 3, false},
    };
    for (const Case& c : cases) {
        // The drawing calls take one byte per character, so the UTF-8 literals are converted
        // first; the umlauts and the euro sign have a place in code page 1252.
        const std::string text = Utf8ToCp1252(c.text);
        const TFont drawn = ScaleCanvasFont(c.font, c.scale);
        const TextFace& face = TextFaceOf(drawn);
        EXPECT_EQ(face.Plain(text), c.fromFace) << c.text;
        if (c.fromFace) {
            EXPECT_EQ(face.Width(text), metrics_.TextWidth(drawn, text)) << c.text;
        }

        // Each way of drawing gets its own white image, so that the changed pixels are the ink of
        // that way alone.
        auto white = [] {
            QImage image(700, 120, QImage::Format_RGB32);
            image.fill(Qt::white);
            return image;
        };
        QImage drawnImage = white(), directImage = white(), painted = white();
        DrawScoreText(drawnImage, text, c.font, 10, 10, 0x000000, c.scale, false, false, settings);
        DrawScoreText(directImage, text, c.font, 10, 10, 0x000000, c.scale, true, false, settings);
        const PixelSet ink = Changed(drawnImage);
        EXPECT_FALSE(ink.empty()) << c.text;
        EXPECT_EQ(ink, Changed(directImage)) << c.text << " at " << c.scale;
        // Qt's painter does not squeeze, so its pixels can only be compared when the scaled text
        // fits. With a screen width of 100 at scale 3 the limit is 300: a text 305 wide stops
        // here, after its two own drawings have been compared.
        if (metrics_.TextWidth(drawn, text) > c.scale * metrics_.TextWidth(c.font, text))
            continue;   // squeezed
        {
            QPainter painter(&painted);
            const QFont q = ScoreQFont(drawn);
            painter.setFont(q);
            painter.setPen(Qt::black);
            // drawText expects the baseline while DrawScoreText takes the top of the text, hence
            // the added ascent. The point (10, 10) becomes (30, 30) at scale 3.
            painter.drawText(10 * c.scale, 10 * c.scale + QFontMetrics(q).ascent(),
                             QString::fromUtf8(Cp1252ToUtf8(text).c_str()));
        }
        EXPECT_EQ(ink, Changed(painted)) << c.text << " at " << c.scale;
    }
}

TEST_F(ScoreTextTest, TextLandsWithItsFirstLetterAtThePointInItsColour)
{
    Stripe(page_);
    // copy() makes a deep copy, so drawing on page_ leaves it alone. The stripes would show a
    // background box painted behind the letters.
    const QImage before = page_.copy();
    const std::string text = std::string("Bb") + TextFlat + " 4";
    DrawScoreText(page_, text, font_, 40, 30, settings.SelectingColour, 1, false, false, settings);
    const int M = metrics_.TextWidth(font_, "M");
    // The cell's left margin of M is taken off again, which brings the first letter to x = 40.
    const PixelSet ink = CellInk(RenderScoreText(text, font_, 1), 40 - M, 30);
    ASSERT_FALSE(ink.empty());
    for (int y = 0; y < PageH; ++y)
        for (int x = 0; x < PageW; ++x) {
            if (ink.count({x, y}))
                ASSERT_EQ(PixelColour(page_, x, y), settings.SelectingColour) << x << "," << y;
            else
                ASSERT_EQ(page_.pixel(x, y), before.pixel(x, y)) << x << "," << y;
        }
}

TEST_F(ScoreTextTest, DirectTextTwiceRestoresThePage)
{
    Stripe(page_);
    const QImage before = page_.copy();
    const std::string text = std::string("F") + TextSharp + " minor";
    DrawScoreText(page_, text, font_, 20, 40, settings.EditColour, 1, true, false, settings);
    EXPECT_FALSE(SameBytes(page_, before));
    EXPECT_EQ(LastDirectTextX, 20);
    EXPECT_EQ(LastDirectTextY, 40);
    // The second call must repeat text, place, colour and scale exactly, since it removes the
    // first by drawing the same pixels again.
    DrawScoreText(page_, text, font_, 20, 40, settings.EditColour, 1, true, false, settings);
    EXPECT_TRUE(SameBytes(page_, before));

    // On white paper a direct text shows in its colour.
    page_.fill(Qt::white);
    DrawScoreText(page_, text, font_, 20, 40, settings.EditColour, 1, true, false, settings);
    const PixelSet ink = Changed(page_);
    ASSERT_FALSE(ink.empty());
    for (const auto& [x, y] : ink)
        ASSERT_EQ(PixelColour(page_, x, y), settings.EditColour);
}

TEST_F(ScoreTextTest, PrintedTextIsBlackAtThreeTimesWithTheOffsets)
{
    // Red is passed in on purpose: the print surface must turn it into black. The point (30, 20)
    // becomes (90, 60) before the offsets are added.
    DrawScoreText(DrawSurface::Print(settings, &print_, OffX, OffY, true), "Allegro", font_, 30, 20, 0x0000FF, false, false);
    const PixelSet ink = Changed(print_);
    ASSERT_FALSE(ink.empty());
    for (const auto& [x, y] : ink)
        ASSERT_EQ(PixelColour(print_, x, y), 0u);
    const QRect box = Bounds(ink);
    // The ink of the first letter need not begin exactly at its origin, so a few pixels either way
    // are allowed.
    EXPECT_GE(box.left(), 90 + OffX - 2);
    EXPECT_LE(box.left(), 90 + OffX + 6);
    EXPECT_GE(box.top(), 60 + OffY);
    // Never wider than three times the screen text.
    EXPECT_LE(box.width(), 3 * metrics_.TextWidth(font_, "Allegro") + 3);
}

TEST_F(ScoreTextTest, SmallTextIsFiveEighthsHighAndEmptyTextDrawsNothing)
{
    DrawScoreText(page_, "", font_, 20, 20, settings.InkColour, 1, false, false, settings);
    EXPECT_TRUE(Changed(page_).empty());

    DrawScoreText(page_, "Hg", font_, 20, 20, settings.InkColour, 1, false, true, settings);
    const QRect box = Bounds(Changed(page_));
    const int H = metrics_.TextHeight(font_, "Hg");
    EXPECT_GE(box.top(), 20);
    // With a height of 16 the limit is 20 + 10 = 30. QRect's bottom() is the last row inside the
    // box, so it has to stay below that.
    EXPECT_LT(box.bottom(), 20 + MulDiv(H, 5, 8));
}

} // namespace
