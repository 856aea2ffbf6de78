/*
 * Builds a score window over a page that the caller's routine fills, and feeds it key events. The
 * constructor installs the drawers, makes the window, fills the window's own score stave by stave,
 * then makes and draws the page image. SendKey can then drive that window as a user would.
 */
#include "bench/gui/light_page_window.h"

#include "model/chord_layout.h"
#include "model/frame.h"
#include "model/primitives.h"
#include "model/services.h"
#include "render/gui/draw_barlines.h"
#include "render/gui/draw_beams.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "window/gui/score_window.h"

#include <QApplication>
#include <QKeyEvent>

namespace dense_page {

void FillLightStave(Score& score, int n, int role)
{
    AddStaveStart(score, n, role);
    // The count is tested only between bars, so the last bar is finished even where it passes 120.
    for (int bar = 0; score.Stave(n).nobj < 120; ++bar) {
        AddBarNotes(score, n, BarX(bar), BarPitch(bar, role));
        if (bar % 2 == 0)
            small_score::Append(score, n, otBarline, BarX(bar) + 84);
    }
}

TLightPageWindow::TLightPageWindow(void (*fill)(Score& score, int n, int role), const TFont* textFont)
{
    SetTextMetrics(&metrics);
    InstallChordLayout();
    InstallStaveDrawers();
    InstallNoteDrawers();
    InstallBarlineDrawers();
    InstallBeamDrawing();
    // Set before the window is made, since its new score takes page, stave size and font from
    // these settings.
    settings.DefaultPageRecord = small_score::A4Page();
    settings.DefaultStaveSize = kStaveSize;
    if (textFont)
        settings.DefaultTextFont = *textFont;
    window = new TMDIChild(settings, nullptr, {.newScore = true});
    window->LoadScore();

    Score& score = window->EditedScore();
    EditSession& session = window->Session();
    BuildDensePage(score, [fill, &score, &session](int n, int role) {
        fill(score, n, role);
        StaveRefresh(score, session, n);   // packed, as the editor leaves a stave
    });
    window->AllocatePageImage();
    window->UpdatePageExtent();
    window->PageImage().drawall(1);
}

void SendKey(TMDIChild* window, QEvent::Type type, int key, const QString& text)
{
    // sendEvent returns after the window has handled the event, so the event can live on the
    // stack.
    QKeyEvent event(type, key, Qt::NoModifier, text);
    QApplication::sendEvent(window, &event);
}

}  // namespace dense_page
