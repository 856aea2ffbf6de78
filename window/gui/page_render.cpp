#include "window/gui/page_render.h"

#include "model/frame.h"
#include "model/score.h"
#include "model/services.h"
#include "model/chord_layout.h"
#include "render/gui/canvas.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/text_metrics.h"
#include "window/gui/score_window.h"
#include "model/undo_ring.h"

#include <cstdint>
#include <memory>

RenderedPage RenderScorePage(const std::string& fileName, int page, bool print)
{
    RenderedPage result;
    QtTextMetrics metrics;
    const TextMetrics* previousMetrics = GetTextMetrics();
    SetTextMetrics(&metrics);
    InstallChordLayout();
    InstallStaveDrawers();
    InstallNoteDrawers();
    // No undo ring: nothing is edited.
    const std::int32_t previousUndoDepth = UndoDepth;
    UndoDepth = 0;
    ResetScore();

    {
        auto window = std::make_unique<TMDIChild>();
        window->SetFileName(fileName);
        if (!window->LoadScore()) {
            result.error = fileName + ": not loaded";
        } else if (page < 0 || page > PageCount) {
            result.error = fileName + " has " + std::to_string(PageCount) + (PageCount == 1 ? " page" : " pages");
        } else if (print) {
            QImage& target = PrintToBitmap ? window->PrintBitmapImage() : window->PrintImage();
            target = QImage(3 * window->PageBitmap().width(), 3 * window->PageBitmap().height(),
                            QImage::Format_RGB32);
            PrintOffsetX = 0;
            PrintOffsetY = 0;
            PrintMode = true;
            window->drawall(page);
            PrintMode = false;
            result.image = target;
        } else {
            if (page != Frame().CurrentPage()) {
                Frame().SetCurrentPage(std::uint16_t(page));
                window->drawall(page);
            }
            // The page as printed ink shows, without the editing marks.
            window->ShowStaveCursor(false);
            result.image = window->PageBitmap();
        }
        result.pageCount = PageCount;
        result.ok = result.error.empty();
    }

    UndoDepth = previousUndoDepth;
    SetTextMetrics(previousMetrics);
    return result;
}
