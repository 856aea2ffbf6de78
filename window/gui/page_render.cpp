/*
 * Loads a score file into a score window that is not shown, and takes from it a picture of one
 * page or a dump of the whole layout. Both entry points create an OffscreenDrawing before the
 * window, because loading already draws and needs the text metrics and drawers. Being declared
 * later, the window is destroyed first, while those metrics are still installed. Failures come
 * back as text in the result.
 */
#include "window/gui/page_render.h"

#include "layout/layout_dump.h"
#include "model/frame.h"
#include "model/program_settings.h"
#include "model/score.h"
#include "model/services.h"
#include "model/chord_layout.h"
#include "render/gui/canvas.h"
#include "render/gui/surface.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/primitives.h"
#include "render/gui/text_metrics.h"
#include "window/gui/score_window.h"
#include "window/gui/print_commands.h"
#include "model/undo_ring.h"

#include <cstdint>
#include <memory>

namespace {

std::string PagesText(const Score& score, const std::string& fileName)
{
    return fileName + " has " + std::to_string(score.PageCount) + (score.PageCount == 1 ? " page" : " pages");
}

} // namespace

// The previous metrics and undo depth are read in the initialiser list, before the body replaces
// them.
OffscreenDrawing::OffscreenDrawing() : previousMetrics_(GetTextMetrics()), previousUndoDepth_(UndoDepth)
{
    SetTextMetrics(&metrics_);
    InstallChordLayout();
    InstallStaveDrawers();
    InstallNoteDrawers();
    UndoDepth = 0;
}

// The metrics object dies with this one, so the global pointer must be turned away from it here.
// Nested instances have to end in reverse order to restore the right values.
OffscreenDrawing::~OffscreenDrawing()
{
    UndoDepth = previousUndoDepth_;
    SetTextMetrics(previousMetrics_);
}

RenderedPage RenderScorePage(FrameSettings& settings, const std::string& fileName, int page, bool print)
{
    RenderedPage result;
    OffscreenDrawing drawing;
    // The window reads into a score of its own, without debugging options.
    settings.DebugOptions.clear();
    auto window = std::make_unique<TMDIChild>(settings);
    window->SetFileName(fileName);
    if (!window->LoadScore()) {
        result.error = fileName + ": not loaded";
    } else if (page < 0 || page > window->EditedScore().PageCount) {
        // With 3 pages, a request for page 4 ends here and the message tells how many there are.
        // Page 0 is let through.
        result.error = PagesText(window->EditedScore(), fileName);
    } else if (print) {
        // A reference, so that DrawPrintPage finds the new image inside the window's page image.
        QImage& target = PrintToBitmap ? window->PageImage().PrintBitmapImage() : window->PageImage().PrintImage();
        target = QImage(PrintImageSize(window->EditedScore()), QImage::Format_RGB32);
        // Qt gives a null image when the memory for it cannot be had.
        if (target.isNull()) {
            result.error = fileName + ": the print image cannot be made";
        } else {
            DrawPrintPage(window->EditedScore(), window->PageImage(), page);
            result.image = target;
        }
        // This counter is shared state, so it is reset whether or not the page was drawn.
        PageLinesInImage = 0;
    } else {
        // Loading leaves the current page drawn, so only a different page needs drawing.
        if (page != window->Session().CurrentPage()) {
            window->Session().SetCurrentPage(std::uint16_t(page));
            window->PageImage().drawall(page);
        }
        // The page as printed ink shows, without the editing marks.
        window->ShowStaveCursor(false);
        result.image = window->PageImage().PageBitmap();
    }
    result.pageCount = window->EditedScore().PageCount;
    result.ok = result.error.empty();
    return result;
}

LayoutDump LayoutDumpOfFile(FrameSettings& settings, const std::string& fileName)
{
    LayoutDump result;
    OffscreenDrawing drawing;
    // The window reads into a score of its own, without debugging options.
    settings.DebugOptions.clear();
    auto window = std::make_unique<TMDIChild>(settings);
    window->SetFileName(fileName);
    if (!window->LoadScore()) {
        result.error = fileName + ": not loaded";
        return result;
    }
    Score& score = window->EditedScore();
    // The load drew the first page; the others are drawn here.
    for (int page = 2; page <= score.PageCount; ++page) {
        // The session's page is set before drawing, so that it agrees with the page being drawn.
        window->Session().SetCurrentPage(std::uint16_t(page));
        window->PageImage().drawall(page);
    }
    result.lines = LayoutDumpLines(score);
    result.ok = true;
    return result;
}
