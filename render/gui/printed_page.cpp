#include "render/gui/printed_page.h"

#include "layout/stave_geometry.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/measures.h"
#include "model/score.h"
#include "model/tidy.h"
#include "model/utilities.h"
#include "platform/gui_hooks.h"
#include "render/gui/canvas.h"
#include "render/gui/dispatch.h"
#include "render/gui/page_image.h"
#include "render/gui/primitives.h"
#include "render/gui/surface.h"

#include <cstdint>
#include <new>
#include <utility>

namespace {
namespace printed_page_detail {

// Print scale: three times the page image's pixels per inch.
double PrintScale(const Score& score) { return score.StaveSize > 0 ? 12.0 * StaveGapTable[0] / score.StaveSize : 0; }

// The music stands below the header band.
int MusicOffsetY(const Score& score)
{
    return std::int16_t(RoundHalfEven(score.PageLayout.headerMargin * PrintScale(score)));
}

// Draws the page onto a print surface as a print run does; with
// everyLine, the slanted lines and the shapes a print run leaves to the
// printer go into the picture too.
void DrawOnPrintSurface(const Score& score, TPageImage& pages, const DrawSurface& surface, int page, bool everyLine)
{
    const TPageImage::PrintingPage printing(pages);
    // A shape filled with white paints over what lies under it, slanted
    // lines included, so they go into the image with it.
    bool whiteShape = false;
    for (int s = 1; s <= score.NStaves && !whiteShape; ++s)
        whiteShape = score.Staves[s] && score.Stave(s).pagen == page && RangeHasWhiteDrawObject(score, s, s);
    SlantedLinesInImage = everyLine || pages.Settings().DebugOption('R') || whiteShape ? 1 : 0;
    const std::uint16_t current = pages.Session().CurStave;
    // A print run with a progress box advances it stave by stave, and lets
    // the user cancel between staves.
    pages.DrawPage(surface, page, [&pages] {
        if (!pages.printProgress)
            return true;
        ++pages.printStavesDrawn;
        if (pages.printStavesTotal > 0)
            pages.printProgress->SetProgress(double(pages.printStavesDrawn) / pages.printStavesTotal);
        platform::ProcessPendingEvents();
        return !pages.printProgress->Cancelled();
    });
    pages.ShowPlaceOnPage(current);
    PageLinesInImage = SlantedLinesInImage;
    SlantedLinesInImage = 1;
    for (int s = 1; s <= score.NStaves; ++s) {
        if (!score.Staves[s] || score.Stave(s).pagen != page)
            continue;
        RedrawWhiteShapes(score, pages.Session(), surface, std::uint16_t(s));
        RedrawMarkedObjects(score, pages.Session(), surface, std::uint16_t(s));
    }
}

} // namespace printed_page_detail
} // namespace

double PrintedHeightInches(const TPageRecord& page) { return page.height - page.topMargin - page.bottomMargin; }

QSize PrintImageSize(const Score& score)
{
    using namespace printed_page_detail;
    const double scale = PrintScale(score);
    return QSize(int(RoundHalfEven(UsableWidthInches(score.PageLayout) * scale)),
                 int(RoundHalfEven(PrintedHeightInches(score.PageLayout) * scale)));
}

DrawSurface PrintSurface(const Score& score, TPageImage& pages)
{
    const int offsetY = printed_page_detail::MusicOffsetY(score);
    if (PrintToBitmap)
        return DrawSurface::Print(pages.Settings(), &pages.PrintBitmapImage(), 0, offsetY, false, &pages.PlacedPrintGlyphs());
    return DrawSurface::Print(pages.Settings(), &pages.PrintImage(), 0, offsetY, true, &pages.PlacedPrintGlyphs());
}

void DrawPrintPage(const Score& score, TPageImage& pages, int page)
{
    printed_page_detail::DrawOnPrintSurface(score, pages, PrintSurface(score, pages), page, false);
}

const QImage* DrawPrintedPagePicture(TPageImage& pages, int page)
{
    using namespace printed_page_detail;
    const Score& score = std::as_const(pages).EditedScore();
    const QSize size = PrintImageSize(score);
    QImage& image = pages.PrintImage();
    if (size.isEmpty())
        return nullptr;
    if (image.size() != size || image.depth() != 1) {
        try {
            image = OneBitPrintImage(size.width(), size.height());
        } catch (const std::bad_alloc&) {
            image = QImage();
        }
        if (image.isNull())
            return nullptr;
    }
    const DrawSurface surface =
        DrawSurface::Print(pages.Settings(), &image, 0, MusicOffsetY(score), true, &pages.PlacedPrintGlyphs());
    DrawOnPrintSurface(score, pages, surface, page, true);
    PageLinesInImage = 0;
    // The page's print layouts are not needed again.
    for (int s = 1; s <= score.NStaves; ++s)
        if (score.Staves[s] && score.Stave(s).pagen == page)
            StaveGeometries().Forget(s, LayoutTarget::Print);
    return &image;
}
