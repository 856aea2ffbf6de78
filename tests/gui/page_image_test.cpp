#include "gui/small_score.h"

#include "model/frame.h"
#include "model/groups.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "platform/gui_hooks.h"
#include "render/gui/canvas.h"
#include "render/gui/surface.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/page_image.h"

#include <gtest/gtest.h>

#include <functional>

#include <QImage>

#include <optional>
#include <string>
#include <vector>

namespace {

int ScreenBitsUsed()
{
    const int bits = platform::ScreenColourBits();
    return bits > 0 ? bits : 32;
}

class PageImage : public testing::Test {
protected:
    void SetUp() override
    {
        InstallStaveDrawers();
        InstallNoteDrawers();
        session.EditMode = emMusic;
    }
    void TearDown() override
    {
        SetPageImageAllocationLimit(0);
    }

    // A score of two systems drawn whole into the window's page image, the
    // first page shown.
    void DrawTwoSystems(TPageImageWindow& window)
    {
        small_score::Build(score, session, 2);
        settings.ScreenInfoFlags = 0;
        session.SetCurrentPage(1);
        ASSERT_TRUE(window.AllocatePageImage());
        window.PageImage().drawall(1);
    }

    // Rows of column x between y0 and y1 that carry something other than
    // paper.
    int InkRows(const QImage& image, int x, int y0, int y1) const
    {
        int rows = 0;
        for (int y = y0; y <= y1; ++y)
            if (image.rect().contains(x, y) && PixelColour(image, x, y) != settings.PaperColour)
                ++rows;
        return rows;
    }
    bool Blank(const QImage& image, const QRect& area) const
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (PixelColour(image, x, y) != settings.PaperColour)
                    return false;
        return true;
    }
    static bool HasColour(const QImage& image, const QRect& area, Colour colour)
    {
        const QRect a = area.intersected(image.rect());
        for (int y = a.top(); y <= a.bottom(); ++y)
            for (int x = a.left(); x <= a.right(); ++x)
                if (PixelColour(image, x, y) == colour)
                    return true;
        return false;
    }

    Score score;
    EditSession session;
    FrameSettings settings;
    RecordingMessageBoxes boxes_;
};

TEST_F(PageImage, SizeComesFromThePaperTheMarginsAndTheStaveSize)
{
    struct Case {
        const char* name;
        double width, height, left, right, gutter, top, bottom, header, footer, staveSize;
        int w, h;
    };
    const Case cases[] = {
        // 32 / 0.27 pixels per inch over 7.27 x 9.89 inches.
        {"A4 with header and footer", 8.27, 11.69, 0.5, 0.5, 0, 0.6, 0.6, 0.3, 0.3, 0.27, 862, 1172},
        // 128 pixels per inch: the gutter narrows the width.
        {"letter with a gutter", 8.5, 11, 1, 1, 0.5, 1, 1, 0, 0, 0.25, 768, 1152},
        // Halves go to the even neighbour: 100.5 -> 100, 202.5 -> 202.
        {"halves to even", 201.0 / 256, 405.0 / 256, 0, 0, 0, 0, 0, 0, 0, 0.25, 100, 202},
        {"halves to even, odd below", 203.0 / 256, 203.0 / 256, 0, 0, 0, 0, 0, 0, 0, 0.25, 102, 102},
        {"margins eat the page", 4, 4, 2, 2, 0, 0, 0, 0, 0, 0.25, 0, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPageRecord page;
        page.width = c.width;
        page.height = c.height;
        page.leftMargin = c.left;
        page.rightMargin = c.right;
        page.gutter = c.gutter;
        page.topMargin = c.top;
        page.bottomMargin = c.bottom;
        page.headerMargin = c.header;
        page.footerMargin = c.footer;
        const TPageImageSize size = PageImageSizeFor(page, c.staveSize, 32);
        EXPECT_EQ(size.width, c.w);
        EXPECT_EQ(size.height, c.h);
        EXPECT_EQ(size.bytes, c.w > 0 && c.h > 0 ? std::int64_t(c.w) * c.h * 4 : 0);
    }
}

TEST_F(PageImage, TheWindowDrawsOnItsOwnPageImage)
{
    small_score::Build(score, session, 1);
    TPageImageWindow window(score, session, settings);
    ASSERT_TRUE(window.AllocatePageImage());
    EXPECT_EQ(window.PageImage().PageSurface().Image(), &window.PageImage().PageBitmap());
    EXPECT_TRUE(window.PageImage().PageSurface().IsEditingScreen());
    ASSERT_TRUE(window.PageImage().ScreenSurface().has_value());
    session.EditMode = emPreview;
    EXPECT_TRUE(window.PageImage().PageSurface().IsPreview());
    session.EditMode = emMusic;
    // A print run has the editing marks drawn nowhere.
    {
        const TPageImage::PrintingPage printing(window.PageImage());
        EXPECT_FALSE(window.PageImage().ScreenSurface().has_value());
    }
    EXPECT_TRUE(window.PageImage().ScreenSurface().has_value());

    // Another window's page is its own.
    TPageImageWindow other(score, session, settings);
    ASSERT_TRUE(other.AllocatePageImage());
    other.PageImage().PageBitmap().fill(Qt::white);
    window.PageImage().PageBitmap().fill(Qt::white);
    window.PageImage().drawall(1);
    EXPECT_FALSE(Blank(window.PageImage().PageBitmap(), window.PageImage().PageBitmap().rect()));
    EXPECT_TRUE(Blank(other.PageImage().PageBitmap(), other.PageImage().PageBitmap().rect()));
}

TEST_F(PageImage, AllocationSizesTheBitmapAndSetsTheScale)
{
    small_score::Build(score, session, 1, 0.25);
    TPageImageWindow window(score, session, settings);
    ASSERT_TRUE(window.AllocatePageImage());
    window.UpdatePageExtent();
    EXPECT_DOUBLE_EQ(ImagePixelsPerInchX, 128);
    EXPECT_DOUBLE_EQ(ImagePixelsPerInchY, 128);
    // 7.27 x 9.89 inches at 128 pixels an inch.
    EXPECT_EQ(window.PageImage().PageBitmap().size(), QSize(931, 1266));
    EXPECT_EQ(window.PageImageWidth(), 931);
    EXPECT_EQ(window.PageImageHeight(), 1266);
    EXPECT_EQ(UsableWidthPx, 931);
    EXPECT_EQ(UsableHeightPx, 1266);
    EXPECT_EQ(window.PageImage().PageSurface().Image(), &window.PageImage().PageBitmap());
    EXPECT_TRUE(boxes_.messages().empty());
}

TEST_F(PageImage, OnlyAnImageBeyondSixteenMegabytesIsWarnedAbout)
{
    if (ScreenBitsUsed() != 32)
        GTEST_SKIP() << "the boundary is worked out for 32-bit screens";
    // 16 inches at 128 pixels an inch: 2048 x 2048 x 4 bytes exactly.
    for (const bool oneMore : {false, true}) {
        SCOPED_TRACE(oneMore ? "one column more" : "exactly 16 MB");
        boxes_.clear();
        score.PageLayout = TPageRecord{};
        score.PageLayout.width = 16 + (oneMore ? 1.0 / 128 : 0);
        score.PageLayout.height = 16;
        score.StaveSize = 0.25;
        TPageImageWindow window(score, session, settings);
        EXPECT_TRUE(window.AllocatePageImage());   // made all the same
        EXPECT_EQ(window.PageImage().PageBitmap().width(), oneMore ? 2049 : 2048);
        EXPECT_EQ(boxes_.texts(MessageKind::Warning).size(), oneMore ? 1u : 0u);
    }
}

TEST_F(PageImage, AnImageThatCannotBeMadeFailsWithTheMemoryMessage)
{
    small_score::Build(score, session, 1);
    SetPageImageAllocationLimit(1000000);
    TPageImageWindow window(score, session, settings);
    EXPECT_FALSE(window.AllocatePageImage());
    const auto errors = boxes_.texts(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Insufficient memory or resources for this page to be shown", 0), 0u);

    // A page with no usable area cannot be shown either, and says why:
    // memory is not what it lacks.
    SetPageImageAllocationLimit(0);
    boxes_.clear();
    score.PageLayout.leftMargin = score.PageLayout.width;
    EXPECT_FALSE(window.AllocatePageImage());
    EXPECT_EQ(boxes_.texts(MessageKind::Error), std::vector<std::string>{PageWithoutRoomText});
}

TEST_F(PageImage, DrawallPutsInkWhereTheStavesAreAndNowhereElse)
{
    small_score::Build(score, session, 1);
    settings.ScreenInfoFlags = 0;   // no stave labels
    TPageImageWindow window(score, session, settings);
    ASSERT_TRUE(window.AllocatePageImage());
    QImage& page = window.PageImage().PageBitmap();
    page.fill(Qt::red);    // drawall paints the paper first
    window.PageImage().drawall(1);

    const int sy1 = score.Stave(1).sy;
    const int sy2 = score.Stave(2).sy;
    // Five lines of each stave cross a column between the notes.
    EXPECT_EQ(InkRows(page, 700, sy1 - 20, sy1 + 20), 5);
    EXPECT_EQ(InkRows(page, 700, sy2 - 20, sy2 + 20), 5);
    // The clef is drawn at its x.
    EXPECT_GT(InkRows(page, 40, sy1 - 30, sy1 + 30), 10);
    // Between the staves, right of the music and below the system: paper.
    EXPECT_TRUE(Blank(page, QRect(600, sy1 + 40, 100, 10)));
    EXPECT_TRUE(Blank(page, QRect(760, 0, page.width() - 760, page.height())));
    EXPECT_TRUE(Blank(page, QRect(0, sy2 + 60, page.width(), page.height() - sy2 - 60)));

    // A page without staves is all paper; drawing disabled draws nothing.
    window.PageImage().drawall(2);
    EXPECT_TRUE(Blank(page, page.rect()));
    window.PageImage().SetDrawingEnabled(false);
    window.PageImage().drawall(1);
    EXPECT_TRUE(Blank(page, page.rect()));
}

TEST_F(PageImage, PrintModeDrawsTheSamePageAtThreeTimesTheScale)
{
    small_score::Build(score, session, 1);
    TPageImageWindow window(score, session, settings);
    ASSERT_TRUE(window.AllocatePageImage());
    QImage& print = window.PageImage().PrintImage();
    print = QImage(3 * window.PageImage().PageBitmap().width(), 3 * window.PageImage().PageBitmap().height(), QImage::Format_RGB32);
    print.fill(Qt::red);
    window.PageImage().PageBitmap().fill(Qt::white);
    {
        const TPageImage::PrintingPage printing(window.PageImage());
        window.PageImage().DrawPage(DrawSurface::Print(settings, &print, 0, 0, true, &window.PageImage().PlacedPrintGlyphs()), 1);
    }

    const int sy = score.Stave(1).sy;
    EXPECT_GE(InkRows(print, 3 * 700, 3 * (sy - 20), 3 * (sy + 20)), 5);
    EXPECT_TRUE(Blank(print, QRect(0, 3 * (score.Stave(2).sy + 60), print.width(), 30)));
    // No screen labels in print, and the page image stays as it was.
    EXPECT_TRUE(Blank(print, QRect(0, 3 * (sy - 16 - 29), 3 * 80, 3 * 12)));
    EXPECT_TRUE(Blank(window.PageImage().PageBitmap(), window.PageImage().PageBitmap().rect()));
}

TEST_F(PageImage, ClearingABandAndRedrawingItRestoresTheStave)
{
    small_score::Build(score, session, 1);
    settings.ScreenInfoFlags = 0;
    TPageImageWindow window(score, session, settings);
    ASSERT_TRUE(window.AllocatePageImage());
    window.PageImage().drawall(1);
    const QImage drawn = window.PageImage().PageBitmap().copy();
    const int sy1 = score.Stave(1).sy;
    const int sy2 = score.Stave(2).sy;

    session.CurStave = 1;
    window.PageImage().CaretShown = true;
    window.PageImage().ClearStave(1);
    // From the top of the page down to just above stave 2's upper extent.
    EXPECT_EQ(InkRows(window.PageImage().PageBitmap(), 700, 0, score.Stave(2).miny - 2), 0);
    EXPECT_EQ(InkRows(window.PageImage().PageBitmap(), 700, sy2 - 20, sy2 + 20), 5);
    EXPECT_FALSE(window.PageImage().CaretShown);

    window.PageImage().RedrawStaveRange(1, 1);
    EXPECT_EQ(InkRows(window.PageImage().PageBitmap(), 700, sy1 - 20, sy1 + 20), 5);
    // Stave 1's bar lines run greyed through stave 2, whose lines the page
    // draws over them: the band is drawn again as the page draws it.
    EXPECT_TRUE(window.PageImage().PageBitmap() == drawn);

    // Out-of-range ends: 0 counts as 1, past the last stave clears to the
    // bottom of the image.
    window.PageImage().ClearStaveArea(0, 99);
    EXPECT_TRUE(Blank(window.PageImage().PageBitmap(), window.PageImage().PageBitmap().rect()));
}

// Whatever part of the page is drawn again, it looks as the whole page
// drawn at once: lines, bar lines and brackets in the same order, and the
// stave labels of the screen, which stand above their staves in the band
// of the stave above. The bar lines of a system's top stave run greyed
// through the stave below, whose lines show whether they were drawn over
// the bar lines or under them.
TEST_F(PageImage, ARepaintedStaveOrSystemLooksAsTheWholePageDrawnAtOnce)
{
    TPageImageWindow window(score, session, settings);
    ASSERT_NO_FATAL_FAILURE(DrawTwoSystems(window));
    score.Stave(2).sname = "Cello";
    score.Stave(3).sname = "Violoncello piccolo";
    struct Case {
        const char* name;
        std::function<void()> repaint;
    };
    const Case cases[] = {
        {"the lower stave", [&] { window.PageImage().ClearStave(2); window.PageImage().RedrawStave(2); }},
        {"the upper stave", [&] { window.PageImage().ClearStave(1); window.PageImage().RedrawStave(1); }},
        {"an edit of the lower stave", [&] { window.Repaint(EditDamage::Staves(2, 2)); }},
        {"the second system", [&] { window.PageImage().RedrawAroundStave(3, 0); }},
        {"Redraw stave on the upper stave", [&] { session.CurStave = 1; window.PageImage().Redrawstave1Click(); }},
        {"Redraw stave on the lower stave", [&] { session.CurStave = 2; window.PageImage().Redrawstave1Click(); }},
        {"Redraw System on the first system", [&] { session.CurStave = 2; window.PageImage().RedrawSystem1Click(); }},
    };
    for (const std::uint8_t labels : {std::uint8_t(255), std::uint8_t(0)}) {
        SCOPED_TRACE(labels ? "labels shown" : "labels off");
        settings.ScreenInfoFlags = labels;
        window.PageImage().drawall(1);
        const QImage drawn = window.PageImage().PageBitmap().copy();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            c.repaint();
            EXPECT_TRUE(window.PageImage().PageBitmap() == drawn);
        }
    }
}

// A stave's objects may lie far outside its band: a circle of stave 1 drawn
// below the second system. An edit of the first system (neatening moves the
// circle with the music; a delete takes it away) repaints all of it, where
// it is and where it was, and the staves it crosses: the old outline used to
// stay on the screen below the second system.
TEST_F(PageImage, AnEditRepaintsTheObjectsOfItsStavesWhereverTheyLie)
{
    struct Case {
        const char* name;
        int stave;      // of the circle
        int y;          // its centre
        std::function<void(TScoreObject&)> edit;
    };
    const Case cases[] = {
        {"moved below the next system", 1, 560, [](TScoreObject& o) { o.x = std::int16_t(o.x + 60); }},
        {"deleted below the next system", 1, 560, [](TScoreObject& o) { o.typ = otNothing; }},
        {"moved down from there", 2, 430, [](TScoreObject& o) { o.y += 150; }},
        {"moved above the first system", 4, 60, [](TScoreObject& o) { o.x = std::int16_t(o.x - 80); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        small_score::Build(score, session, 2);
        settings.ScreenInfoFlags = 0;
        session.SetCurrentPage(1);
        TScoreObject& circle = small_score::Append(score, c.stave, otDrawobject, 300);
        circle.y = c.y;
        circle.draw.dtyp = 0;
        circle.draw.p1x = 20;
        RecalcStaveExtents(score, score.Stave(c.stave));
        TPageImageWindow window(score, session, settings);
        ASSERT_TRUE(window.AllocatePageImage());
        window.PageImage().drawall(1);
        ASSERT_FALSE(Blank(window.PageImage().PageBitmap(), QRect(300 - 21, c.y - 21, 43, 43))) << "the circle is drawn";

        c.edit(circle);
        RecalcStaveExtents(score, score.Stave(c.stave));
        const StaveRange system = GetStaveGroup(score, c.stave);
        window.Repaint(EditDamage::Staves(system.first, system.last));
        const QImage repainted = window.PageImage().PageBitmap().copy();
        window.PageImage().drawall(1);
        EXPECT_TRUE(repainted == window.PageImage().PageBitmap());
    }
}

// A load disables drawing while its queued commands (neatening) edit the
// score and draws the page once afterwards: their repaints leave the page
// image alone, neither paper nor staves.
TEST_F(PageImage, WhileDrawingIsDisabledAnEditsRepaintLeavesThePageImageAlone)
{
    TPageImageWindow window(score, session, settings);
    ASSERT_NO_FATAL_FAILURE(DrawTwoSystems(window));
    const QImage before = window.PageImage().PageBitmap().copy();
    score.Stave(1).objects[score.Stave(1).nobj].x += 40;
    RecalcStaveExtents(score, score.Stave(1));
    EditDamage page;
    page.AddPage();
    for (const EditDamage& damage : {EditDamage::Staves(1, 2), page}) {
        window.PageImage().SetDrawingEnabled(false);
        window.Repaint(damage);
        window.PageImage().SetDrawingEnabled(true);
        EXPECT_TRUE(window.PageImage().PageBitmap() == before);
    }
    window.Repaint(EditDamage::Staves(1, 2));
    const QImage repainted = window.PageImage().PageBitmap().copy();
    EXPECT_FALSE(repainted == before);
    window.PageImage().drawall(1);
    EXPECT_TRUE(repainted == window.PageImage().PageBitmap());
}

TEST_F(PageImage, StaveLabelsNameTheStaveOnScreenOnly)
{
    small_score::Build(score, session, 1);
    score.Stave(1).sname = "Violin";
    TPageImageWindow window(score, session, settings);
    ASSERT_TRUE(window.AllocatePageImage());
    // Stave 1 opens with a treble clef: its name stands 29 above the top
    // line; stave 2 (bass clef, no instrument) 10 lower.
    const QRect label1(score.Stave(1).minx, score.Stave(1).sy - 16 - 29, 80, 14);
    const QRect label2(score.Stave(2).minx, score.Stave(2).sy - 16 - 19, 80, 14);

    struct Case {
        const char* name;
        std::uint8_t flags;
        bool shown;
    };
    for (const Case& c : {Case{"labels on", 1, true}, Case{"labels off", 0xFE, false}}) {
        SCOPED_TRACE(c.name);
        settings.ScreenInfoFlags = c.flags;
        window.PageImage().drawall(1);
        EXPECT_EQ(HasColour(window.PageImage().PageBitmap(), label1, settings.InvisibleColour), c.shown);
        // The unnamed stave is labelled too ("(Unnamed)").
        EXPECT_EQ(HasColour(window.PageImage().PageBitmap(), label2, settings.InvisibleColour), c.shown);
    }
}

TEST_F(PageImage, TheHeaderStripKeepsTheDimmedPageBesideIt)
{
    small_score::Build(score, session, 1, 0.25);
    TPageImageWindow window(score, session, settings);
    ASSERT_TRUE(window.AllocatePageImage());
    window.PageImage().drawall(1);
    const QSize pageSize = window.PageImage().PageBitmap().size();

    ASSERT_TRUE(window.PageImage().AllocateHeaderFooterImage(true));
    // 0.3 inches at 128 pixels an inch.
    EXPECT_EQ(window.PageImage().PageBitmap().size(), QSize(pageSize.width(), 38));
    EXPECT_TRUE(Blank(window.PageImage().PageBitmap(), window.PageImage().PageBitmap().rect()));
    const QImage& spare = window.PageImage().SpareImage();
    ASSERT_EQ(spare.size(), pageSize);
    EXPECT_EQ(PixelColour(spare, 10, 2), Colour(0x0000FF));    // red edge at the top
    EXPECT_EQ(PixelColour(spare, 10, 600), Colour(0xFFFFFF));  // paper stays white
    // Ink is dimmed to grey.
    EXPECT_EQ(PixelColour(spare, 700, score.Stave(1).sy - 16 - 1) & 0xC0C0C0, Colour(0xC0C0C0));
    // The page length that pagination uses does not change.
    EXPECT_EQ(window.PageImageHeight(), pageSize.height());
}

// Drawing a page leaves the place on it alone: the current stave, its
// marker and the status line are the painter's (drawall) to show.
TEST_F(PageImage, DrawingAPageOnlyDrawsAndThePainterShowsThePlace)
{
    struct StatusRecorder : FrameServices {
        int staveInfos = 0;
        void ShowStaveInfo() override { ++staveInfos; }
    } frame;
    struct PlaceRecorder : ScoreWindow {
        PlaceRecorder(Score& score, EditSession& session, const FrameSettings& settings)
            : ScoreWindow(session), pages(score, session, settings, *this)
        {
        }
        TPageImage pages;
        std::vector<int> staves;
        int markers = 0;
        void SetCurrentStave(int stave, bool show) override
        {
            staves.push_back(stave);
            ScoreWindow::SetCurrentStave(stave, show);
        }
        void DrawInsertMarker(bool show) override { markers += show ? 1 : 0; }
    };
    small_score::Build(score, session, 2);
    SetFrame(&frame);
    PlaceRecorder window(score, session, settings);
    ASSERT_TRUE(window.pages.AllocatePageImage());
    session.CurStave = 2;

    for (const bool print : {false, true}) {
        QImage& image = window.pages.PrintImage();
        image = QImage(3 * window.pages.PageBitmap().width(), 3 * window.pages.PageBitmap().height(), QImage::Format_RGB32);
        std::optional<TPageImage::PrintingPage> printing;
        if (print)
            printing.emplace(window.pages);
        window.pages.DrawPage(print ? DrawSurface::Print(settings, &image, 0, 0, true, &window.pages.PlacedPrintGlyphs())
                                    : window.pages.PageSurface(),
                              1);
        EXPECT_TRUE(window.staves.empty()) << print;
        EXPECT_EQ(window.markers, 0) << print;
        EXPECT_EQ(frame.staveInfos, 0) << print;
    }

    window.pages.drawall(1);
    EXPECT_EQ(window.staves, std::vector<int>{2});
    EXPECT_EQ(window.markers, 1);
    EXPECT_EQ(frame.staveInfos, 1);
    SetFrame(nullptr);
}

} // namespace
