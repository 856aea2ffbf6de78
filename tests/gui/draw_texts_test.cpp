// Text objects drawn on the page image and the print image: where their ink
// lands for every alignment, chains joined, extenders, frames, the score's
// fonts, fields filled page by page in the header and footer bands, the
// automatic page number and tempo marks.

#include "canvas_fixture.h"

#include "model/fonts.h"
#include "model/frame.h"
#include "model/score.h"
#include "model/services.h"
#include "model/tempo_marks.h"
#include "model/text_objects.h"
#include "render/gui/dispatch.h"
#include "render/gui/page_image.h"
#include "render/gui/draw_staves.h"
#include "render/gui/draw_texts.h"
#include "render/gui/score_text.h"
#include "render/gui/surface.h"
#include "render/gui/text_metrics.h"

#include <QFontInfo>

#include <cstring>
#include <string>

namespace {

class DrawTextsTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        SetTextMetrics(&metrics_);
        InstallStaveDrawers();
        score.FontTable[1] = TFont{"Times New Roman", 14, 0, 1};
        score.FontTable[2] = TFont{"Arial", 10, 0, 1};
        ClearFontMarkCache();
        AllocateStave(score, 0);
        TStave& s = AllocateStave(score, 1);
        s.pagen = 1;
        s.lines = 5;
        s.sy = 100;
        score.NStaves = 1;
        score.PageCount = 1;
        score.ScoreSettings.startpage = 1;
    }
    void TearDown() override
    {
        SetTextMetrics(nullptr);
        ClearFontMarkCache();
        ImagePixelsPerInchX = ImagePixelsPerInchY = 32;
        CanvasTest::TearDown();
    }

    TScoreObject& Append(int stave, TObjectType type, int x, int y)
    {
        TStave& s = score.Stave(stave);
        TScoreObject& o = s.objects[++s.nobj];
        o = TScoreObject{};
        o.typ = type;
        o.x = std::int16_t(x);
        o.y = y;
        o.sy = NoSymbol;
        return o;
    }

    TScoreObject& Fulltext(int x, int y, const std::string& text, int font = 1)
    {
        TScoreObject& o = Append(1, otFulltext, x, y);
        o.fulltext.ffnt = std::uint8_t(font);
        o.fulltext.fstr.assign(text);
        return o;
    }

    TScoreObject& PageText(TObjectType type, int x, int y, const std::string& text, int font = 2)
    {
        TScoreObject& o = Append(0, type, x, y);
        o.piece.font = std::uint8_t(font);
        o.piece.text.assign(text);
        return o;
    }

    int Width(int slot, const std::string& text) { return metrics_.TextWidth(score.FontTable[slot], text); }

    // The ink of a text drawn alone with DrawScoreText at a page point.
    PixelSet InkOf(const std::string& text, const TFont& font, int x, int y, bool print)
    {
        QImage image(print ? print_.size() : page_.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        if (print)
            DrawScoreText(DrawSurface::Print(settings, &image, OffX, OffY, false), text, font, x, y, settings.InkColour, false, false);
        else
            DrawScoreText(image, text, font, x, y, settings.InkColour, 1, false, false, settings);
        return Changed(image);
    }

    QtTextMetrics metrics_;
};

// The alignment byte is kept with the text for the tools that place it; the
// text's first letter stands at its x whatever the byte says, on the screen
// and at three times in print.
TEST_F(DrawTextsTest, TextInkStartsAtItsPointForEveryAlignment)
{
    const int w = Width(1, "Sonatina");
    const int h = metrics_.TextHeight(score.FontTable[1], "Sonatina");
    for (std::uint8_t align : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "alignment " << int(align));
        FreshScore();
        SetUp();
        Fulltext(40, 30, "Sonatina").align = align;
        DrawObject(score, session, DrawSurface::Page(settings, &page_, false), 1, 1, settings.InkColour, 0, 0);
        const QRect screen = Bounds(Changed(page_));
        ASSERT_FALSE(screen.isNull());
        EXPECT_GE(screen.left(), 40 - 1);
        EXPECT_LE(screen.left(), 40 + 3);
        EXPECT_LE(screen.right(), 40 + w);
        EXPECT_GE(screen.right(), 40 + w - 4);
        EXPECT_GE(screen.top(), 30);
        EXPECT_LT(screen.bottom(), 30 + h);

        DrawObject(score, session, DrawSurface::Print(settings, &print_, OffX, OffY, true), 1, 1, settings.InkColour, 0, 0);
        const QRect print = Bounds(Changed(print_));
        ASSERT_FALSE(print.isNull());
        EXPECT_GE(print.left(), 3 * 40 + OffX - 3);
        EXPECT_LE(print.left(), 3 * 40 + OffX + 9);
        EXPECT_LE(print.right(), 3 * (40 + w) + OffX);
        EXPECT_GE(print.right(), 3 * (40 + w) + OffX - 12);
        EXPECT_GE(print.top(), 3 * 30 + OffY);
        EXPECT_LT(print.bottom(), 3 * (30 + h) + OffY);
        for (const auto& [x, y] : Changed(print_))
            ASSERT_EQ(PixelColour(print_, x, y), 0u);
    }
}

// A text longer than one piece is drawn once, from its head, as one line.
TEST_F(DrawTextsTest, ChainedPiecesAreDrawnJoinedFromTheHead)
{
    TScoreObject& head = Fulltext(20, 40, "Allegro ");
    TScoreObject& tail = Fulltext(0, 100, "ma non troppo");
    head.fulltext.flink = 2;
    tail.fulltext.fatt = ContinuationFlag;
    DrawObject(score, session, DrawSurface::Page(settings, &page_, false), 1, 2, settings.InkColour, 0, 0);
    EXPECT_TRUE(Changed(page_).empty()) << "a continuation piece draws nothing by itself";
    DrawObject(score, session, DrawSurface::Page(settings, &page_, false), 1, 1, settings.InkColour, 0, 0);
    EXPECT_EQ(Changed(page_), InkOf("Allegro ma non troppo", score.FontTable[1], 20, 40, false));

    // A piece flagged as hidden (bit 7 on a head) draws nothing either.
    page_.fill(Qt::white);
    head.fulltext.fatt = ContinuationFlag;
    DrawObject(score, session, DrawSurface::Page(settings, &page_, false), 1, 1, settings.InkColour, 0, 0);
    EXPECT_TRUE(Changed(page_).empty());
}

// A lyric's extender runs from after its syllable (the trailing hyphens and
// underscores left out) to the extender's length, through the middle of the
// full stop, on the screen and at three times in print.
TEST_F(DrawTextsTest, ExtenderLineFollowsTheSyllable)
{
    TScoreObject& lyric = Fulltext(30, 50, "love", 2);
    lyric.fulltext.fmel = 80;
    DrawObject(score, session, DrawSurface::Page(settings, &page_, false), 1, 1, settings.InkColour, 0, 0);
    const int textRight = 30 + Width(2, "love");
    const int lineY = 50 + FontDotCentre(score, 2, 1);
    const PixelSet ink = Changed(page_);
    EXPECT_TRUE(ink.count({textRight + 5, lineY}));
    EXPECT_TRUE(ink.count({30 + 79, lineY}));
    EXPECT_FALSE(ink.count({30 + 81, lineY}));

    DrawObject(score, session, DrawSurface::Print(settings, &print_, OffX, OffY, true), 1, 1, settings.InkColour, 0, 0);
    const PixelSet printed = Changed(print_);
    const int printY = 3 * 50 + OffY + FontDotCentre(score, 2, 3);
    EXPECT_TRUE(printed.count({3 * 30 + OffX + 3 * 79, printY}));
    // A thick pen's round end reaches one pixel further.
    EXPECT_FALSE(printed.count({3 * 30 + OffX + 3 * 80 + 2, printY}));
}

// The extender runs along the foot of the syllable's letters, on the screen
// and in print, on a normal stave and on a small one, where the letters are
// drawn 5/8 as high.
TEST_F(DrawTextsTest, ExtenderRunsAlongTheFootOfTheSyllable)
{
    TScoreObject& lyric = Fulltext(30, 110, "now", 2);
    lyric.fulltext.fmel = 60;
    for (int size : {0, 1})
        for (bool print : {false, true}) {
            score.Stave(1).size = std::uint8_t(size);
            QImage& target = print ? print_ : page_;
            target.fill(Qt::white);
            const DrawSurface surface =
                print ? DrawSurface::Print(settings, &print_, OffX, OffY, true) : DrawSurface::Page(settings, &page_, false);
            DrawObject(score, session, surface, 1, 1, settings.InkColour, 0, 0);
            const int scale = print ? 3 : 1;
            const int left = scale * 30 + (print ? OffX : 0);
            const int textRight = left + scale * Width(2, "now");
            PixelSet letters, extender;
            for (const auto& p : Changed(target))
                (p.first < textRight ? letters : extender).insert(p);
            ASSERT_FALSE(letters.empty());
            ASSERT_FALSE(extender.empty());
            const QRect text = Bounds(letters), line = Bounds(extender);
            EXPECT_GE(line.top(), text.top() + text.height() / 2) << size << print;
            EXPECT_LE(line.bottom(), text.bottom() + scale / 2) << size << print;
        }
}

TEST_F(DrawTextsTest, BoxedTextIsFramedOneSpaceAround)
{
    TScoreObject& text = Fulltext(60, 40, "A");
    text.fulltext.fatt = 1u << tfBoxed;
    DrawObject(score, session, DrawSurface::Page(settings, &page_, false), 1, 1, settings.InkColour, 0, 0);
    const int s = Width(1, " ");
    const int w = Width(1, "A");
    const int h = metrics_.TextHeight(score.FontTable[1], "A");
    const QRect box = Bounds(Changed(page_));
    EXPECT_EQ(box.left(), 60 - s);
    EXPECT_EQ(box.top(), 40);
    EXPECT_NEAR(box.right(), 60 + s + w, 1);
    EXPECT_NEAR(box.bottom(), 40 + h, 1);
}

// The old simple text and a text on a small stave: the small one is 5/8 as
// high and its y moves towards the stave's by 5/8 unless it is Immobile.
TEST_F(DrawTextsTest, SmallStavesShrinkTextsThatFollowThem)
{
    score.Stave(1).size = 1;
    TScoreObject& page = Append(1, otPageText, 20, 132);
    page.piece.font = 1;
    page.piece.text.assign("Hg");
    DrawObject(score, session, DrawSurface::Page(settings, &page_, false), 1, 1, settings.InkColour, 0, 0);
    const QRect small = Bounds(Changed(page_));
    const int h = metrics_.TextHeight(score.FontTable[1], "Hg");
    EXPECT_GE(small.top(), 100 + MulDiv(32, 5, 8));
    EXPECT_LT(small.bottom(), 120 + MulDiv(h, 5, 8));

    page_.fill(Qt::white);
    page.piece.tatt = 1u << tfImmobile;
    DrawObject(score, session, DrawSurface::Page(settings, &page_, false), 1, 1, settings.InkColour, 0, 0);
    const QRect kept = Bounds(Changed(page_));
    EXPECT_GE(kept.top(), 132);
    EXPECT_GT(kept.height(), small.height());
}

TEST_F(DrawTextsTest, TheScoresFontsAreDrawnInTheirLiberationTwins)
{
    const struct {
        const char* name;
        const char* face;
    } cases[] = {{"Times New Roman", "Liberation Serif"}, {"Arial", "Liberation Sans"},
                 {"Courier New", "Liberation Mono"}, {"arial", "Liberation Sans"}};
    for (const auto& c : cases)
        EXPECT_EQ(QFontInfo(ScoreQFont(TFont{c.name, 12, 0, 1})).family().toStdString(), c.face) << c.name;
    // Bold, italic and underline change the letters.
    const TFont plain{"Times New Roman", 14, 0, 1};
    PixelSet seen[4];
    const std::uint8_t styles[4] = {0, fsBold, fsItalic, fsUnderline};
    for (int i = 0; i < 4; ++i) {
        TFont f = plain;
        f.style = styles[i];
        seen[i] = InkOf("Sonata", f, 10, 10, false);
        for (int j = 0; j < i; ++j)
            EXPECT_NE(seen[i], seen[j]) << "style " << int(styles[i]) << " against " << int(styles[j]);
    }
}

// Header and footer texts carry their fields into the printed page's bands:
// the header at the top of the print image, the footer in the band below the
// music, each with the numbers of its page.
TEST_F(DrawTextsTest, HeaderAndFooterFieldsAreFilledOnEachPrintedPage)
{
    score.PageLayout = TPageRecord{};
    score.PageLayout.height = 11;
    score.PageLayout.topMargin = 1;
    score.PageLayout.bottomMargin = 1;
    score.PageLayout.footerMargin = 0.5;
    score.StaveSize = 3.2;   // ten pixels to the inch: the footer band starts at y 85
    score.PageCount = 2;
    TScoreObject& header = PageText(otHeadertext, 10, 4, "Page @P of");
    header.piece.link = 2;
    TScoreObject& more = PageText(otHeadertext, 0, 0, " @L");
    more.piece.tatt = ContinuationFlag;
    PageText(otFootertext, 20, 2, "@2");
    printing = true;
    for (int page : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        print_.fill(Qt::white);
        DrawPageObjects(score, session, Surface(), page);
        const std::string expected = "Page " + std::to_string(page) + " of 2";
        PixelSet wanted = InkOf(expected, score.FontTable[2], 10, 4, true);
        if (page == 2) {
            const PixelSet footer = InkOf("2", score.FontTable[2], 20, 87, true);
            wanted.insert(footer.begin(), footer.end());
        }
        // The print offset of the music is left out for the page texts.
        PixelSet shifted;
        for (const auto& [x, y] : wanted)
            shifted.insert({x, y - OffY});
        EXPECT_EQ(Changed(print_), shifted);
    }
}

TEST_F(DrawTextsTest, PageNumberGoesToItsCornerOfTheImage)
{
    score.ScoreSettings.withpn = true;
    score.ScoreSettings.pnstyle = 0;
    score.ScoreSettings.pnpos = 2;   // top right
    score.ScoreSettings.pnalt = true;
    score.ScoreSettings.pnpg1 = true;
    score.PageCount = 2;
    DrawPageNumber(score, 1, PageW, PageH, 1, page_, settings.InkColour, settings);
    const QRect right = Bounds(Changed(page_));
    ASSERT_FALSE(right.isNull());
    EXPECT_GE(right.left(), PageW - 20);
    EXPECT_LT(right.bottom(), 20);
    page_.fill(Qt::white);
    DrawPageNumber(score, 2, PageW, PageH, 1, page_, settings.InkColour, settings);   // mirrored
    const QRect left = Bounds(Changed(page_));
    EXPECT_LT(left.right(), 20);
    EXPECT_LT(left.bottom(), 20);
    print_.fill(Qt::white);
    DrawPageNumber(score, 2, print_.width(), print_.height(), 3, print_, 0, settings);
    const QRect printed = Bounds(Changed(print_));
    EXPECT_LT(printed.right(), 60);
    EXPECT_GT(printed.height(), 2 * left.height());
}

// A tempo mark: the note left of "=", the number right of it; what pointing
// hits is the mark's drawn extent.
TEST_F(DrawTextsTest, TempoMarkStandsAroundItsEqualsSign)
{
    TScoreObject& mark = Append(1, otTempo, 100, 60);
    mark.tempo.tdur = durCrotchet;
    mark.tempo.tbpm = 120;
    const TTempoMarkGeometry g = TempoMarkGeometry(mark.tempo, 100);
    EXPECT_LT(g.leftExtent, 0);
    EXPECT_GT(g.rightExtent, 0);
    DrawObject(score, session, DrawSurface::Page(settings, &page_, false), 1, 1, settings.InkColour, 0, 0);
    const QRect box = Bounds(Changed(page_));
    EXPECT_LE(box.left(), 100 + g.leftExtent + 3);
    EXPECT_NEAR(box.right(), 100 + g.rightExtent, 5);
    EXPECT_LT(box.top(), 60 - 5);   // the stem rises above the text
    // Relative: a second note instead of the number, to the right.
    page_.fill(Qt::white);
    mark.tempo.trel = 1;
    mark.tempo.tdur2 = durMinim;
    DrawObject(score, session, DrawSurface::Page(settings, &page_, false), 1, 1, settings.InkColour, 0, 0);
    EXPECT_GT(Bounds(Changed(page_)).right(), 100 + Width(2, "=") / 2 + 5);
}

// The header and footer modes show where the bands lie: grey music between
// white bands, and the explanation centred across the music's width.
TEST_F(DrawTextsTest, HeaderFooterPageShowsTheBandsAndItsExplanation)
{
    score.PageLayout = TPageRecord{};
    score.PageLayout.width = 20;
    score.PageLayout.height = 16;
    score.PageLayout.headerMargin = 1;
    score.PageLayout.footerMargin = 1;
    ImagePixelsPerInchX = ImagePixelsPerInchY = 10;
    page_.fill(Qt::black);
    DrawHeaderFooterPage(score, settings, page_);
    EXPECT_EQ(PixelColour(page_, 3, 5), settings.PaperColour);    // header band
    EXPECT_EQ(PixelColour(page_, 3, 12), 0xC0C0C0u);     // music
    EXPECT_EQ(PixelColour(page_, 3, 155), settings.PaperColour);  // footer band
    PixelSet black;
    for (const auto& p : Changed(page_, 0xC0C0C0))
        if (PixelColour(page_, p.first, p.second) == 0)
            black.insert(p);
    const QRect ink = Bounds(black);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.top(), 10 + 40);
    EXPECT_NEAR(ink.left() + ink.right(), PageW, 12) << "centred across the music's width";
}

TEST(PrintFontSizeTest, FollowsTheScreensResolution)
{
    EXPECT_EQ(PrintFontSize(12, 96), 12);
    EXPECT_EQ(PrintFontSize(12, 120), 14);
    EXPECT_EQ(PrintFontSize(10, 144), 14);
}

} // namespace
