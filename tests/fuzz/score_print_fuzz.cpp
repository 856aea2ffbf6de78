// A score file opened as the score window opens it (loaded, repaired,
// paginated, its bars numbered, its first page drawn) and printed as a print
// run prints to a PDF file: each page drawn at print size into the one-bit
// print image, white shapes and marked objects drawn again on top, the
// picture handed to the program's own PDF sheets, and the slanted lines and
// shapes drawn on the sheet. The first pages only: every page goes the same
// way, and a long score would only slow the fuzzing down.

#include "fuzz_support.h"

#include "layout/stave_geometry.h"
#include "model/chord_layout.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/measures.h"
#include "model/score.h"
#include "model/score_window.h"
#include "model/services.h"
#include "model/tidy.h"
#include "model/utilities.h"
#include "render/gui/banded_print.h"
#include "render/gui/dispatch.h"
#include "render/gui/draw_lines.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/page_image.h"
#include "render/gui/page_printing.h"
#include "render/gui/pdf_sheet.h"
#include "render/gui/primitives.h"
#include "render/gui/surface.h"
#include "render/gui/text_metrics.h"
#include "tools/scvtool/commands.h"
#include "tools/scvtool/load_tool.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr int PagesPrinted = 3;
// Dots per inch of the sheets: fewer than a printer's, as the picture is
// sampled onto them the same way at any resolution.
constexpr int SheetDpi = 150;
// The largest page or print image made, in pixels (a page of the largest
// size at the smallest stave size would need gigabytes).
constexpr std::int64_t LargestImage = std::int64_t(40) << 20;

// One page drawn as the print run draws it (DrawPrintPage).
void DrawPrintedPage(Score& score, TPageImage& pages, QImage& image, int page)
{
    const double scale = 12.0 * StaveGapTable[0] / score.StaveSize;
    const int offsetY = std::int16_t(RoundHalfEven(score.PageLayout.headerMargin * scale));
    const DrawSurface surface = DrawSurface::Print(pages.Settings(), &image, 0, offsetY, true, &pages.PlacedPrintGlyphs());
    const TPageImage::PrintingPage printing(pages);
    const std::uint16_t number = std::uint16_t(page);
    SlantedLinesInImage =
        RangeHasWhiteDrawObject(score, firststaveonpage(score, number), laststaveonpage(score, number)) ? 1 : 0;
    pages.DrawPage(surface, page);
    PageLinesInImage = SlantedLinesInImage;
    SlantedLinesInImage = 1;
    for (int s = 1; s <= score.NStaves; ++s) {
        if (!score.Staves[s] || score.Stave(s).pagen != page)
            continue;
        RedrawWhiteShapes(score, pages.Session(), surface, std::uint16_t(s));
        RedrawMarkedObjects(score, pages.Session(), surface, std::uint16_t(s));
    }
}

void Print(Score& score, TPageImage& pages)
{
    const TPageRecord& page = score.PageLayout;
    const double scale = 12.0 * StaveGapTable[0] / score.StaveSize;
    const double width = std::round(UsableWidthInches(page) * scale);
    const double height = std::round((page.height - page.topMargin - page.bottomMargin) * scale);
    const QSize sheetDots(int(std::min(page.width * SheetDpi, 1e5)), int(std::min(page.height * SheetDpi, 1e5)));
    if (!(width > 0 && height > 0 && width * height <= double(LargestImage)) || sheetDots.isEmpty())
        return;

    TPdfSheet sheet(fuzz::ScratchFolder() + "/print.pdf", "score", sheetDots, SheetDpi);
    QPainter painter;
    if (!painter.begin(&sheet))
        return;
    TPrinterCanvas canvas;
    canvas.painter = &painter;
    canvas.printableArea = sheetDots;
    canvas.tileSize = ScreenTileSize();
    canvas.pdfSheet = &sheet;
    TPrintPlacement placement;
    placement.dpiX = placement.dpiY = SheetDpi;
    placement.page = page;
    placement.imageWidth = pages.PageBitmap().width();
    placement.imageHeight = pages.PageBitmap().height();

    QImage image;
    for (int p = 1; p <= std::min<int>(score.PageCount, PagesPrinted); ++p) {
        image = OneBitPrintImage(int(width), int(height));
        if (image.isNull())
            break;
        DrawPrintedPage(score, pages, image, p);
        TPagePicture picture;
        if (PreparePagePicture(image, picture, canvas)) {
            picture.glyphs = &pages.PlacedPrintGlyphs();
            if (p > 1)
                sheet.NewPage();
            const int x = int(std::round((IsLeftPage(page, p) ? page.leftMargin : page.gutter + page.leftMargin) * SheetDpi));
            const int y = int(std::round(page.topMargin * SheetDpi));
            PrintScorePages(canvas, picture, x, y, int(std::round(UsableWidthInches(page) * SheetDpi)),
                            int(std::round((page.height - page.topMargin - page.bottomMargin) * SheetDpi)),
                            pages.Settings().PrintAlgo2, pages.Settings());
            PrintPageLines(score, painter, placement, p);
            PrintPageShapes(score, painter, placement, p);
        }
        for (int s = 1; s <= score.NStaves; ++s)
            if (score.Staves[s] && score.Stave(s).pagen == p)
                StaveGeometries().Forget(s, LayoutTarget::Print);
    }
    painter.end();
}

} // namespace

// Fontconfig keeps what Qt's font database asks it for in caches of its own
// that the leak check cannot see held: not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_score_print";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    static QtTextMetrics metrics;
    SetTextMetrics(&metrics);
    fuzz::InstallQuietBoxes();
    InstallChordLayout();
    InstallStaveDrawers();
    InstallNoteDrawers();
    SetPageImageAllocationLimit(LargestImage * 4);
    SetPageConversionLimit(LargestImage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::WriteScratchFile("score.scv", data, size);
    Score score;
    EditSession session;
    FrameSettings settings;
    scvtool::UseStartingPageWhenNoneSet(settings);
    settings.ScoreWindowExists = true;
    TPageImageWindow window(score, session, settings);
    if (scvtool::LoadScoreForTool(score, session, settings, path, &window).ok && window.AllocatePageImage()) {
        scvtool::SettleAsScoreWindow(score, session, settings, window);
        window.PageImage().drawall(1);
        Print(score, window.PageImage());
    }
    StaveGeometries().ForgetAll();
    return 0;
}
