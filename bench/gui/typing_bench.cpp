// One character typed into a lyric line on a dense page, from the key
// event to the page shown: the score window gets the key press (the
// character goes into the provisional text, the caret moves on), and the
// part of the page view under the provisional text is painted (the page
// image with the text laid over it). The page has 12 systems of 4 staves of
// about 120 objects each; between runs the character is taken back by
// Backspace, outside the timing.
#include "bench/gui/dense_page.h"
#include "model/chord_layout.h"
#include "model/primitives.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/services.h"
#include "model/undo_ring.h"
#include "render/gui/draw_barlines.h"
#include "render/gui/draw_beams.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/text_metrics.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"
#include "window/text_entry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>

namespace {

using namespace dense_page;

// The lyrics go under this stave.
constexpr int kStave = 22;

void FillStave(int n, int role)
{
    AddStaveStart(n, role);
    for (int bar = 0; Stave(n).nobj < 120; ++bar) {
        AddBarNotes(n, BarX(bar), BarPitch(bar, role));
        if (bar % 2 == 0)
            small_score::Append(n, otBarline, BarX(bar) + 84);
    }
}

struct TypingWindow {
    RecordingMessageBoxes boxes;   // the page image is over 16 MB: warned once
    QtTextMetrics metrics;
    TMDIChild* window = nullptr;

    TypingWindow()
    {
        SetTextMetrics(&metrics);
        InstallChordLayout();
        InstallStaveDrawers();
        InstallNoteDrawers();
        InstallBarlineDrawers();
        InstallBeamDrawing();
        ResetScore();
        DefaultPageRecord = small_score::A4Page();
        DefaultStaveSize = kStaveSize;
        DefaultTextFont = TFont{"Liberation Serif", 12, 0, 1};
        ScoreWin().newScore = true;
        window = new TMDIChild(nullptr);
        window->LoadScore();

        BuildDensePage([](int n, int role) {
            FillStave(n, role);
            StaveRefresh(n);
        });
        window->AllocatePageImage();
        window->UpdatePageExtent();
        window->drawall(1);
        window->SetCurrentStave(kStave, false);
        window->Commands().Run("acLyric");
    }
};

TypingWindow& Typing()
{
    static TypingWindow typing;
    return typing;
}

void Key(TMDIChild* window, QEvent::Type type, int key, const QString& text)
{
    QKeyEvent event(type, key, Qt::NoModifier, text);
    QApplication::sendEvent(window, &event);
}

void BM_TypeOneCharacterShown(benchmark::State& state)
{
    TypingWindow& typing = Typing();
    TMDIChild* window = typing.window;
    if (PageImageMissing(state, *window))
        return;
    if (EditMode != emText || !TextEntryState().lyrics) {
        state.SkipWithError("the lyric line did not start");
        return;
    }
    for (auto _ : state) {
        Key(window, QEvent::KeyPress, Qt::Key_A, "a");
        Key(window, QEvent::KeyRelease, Qt::Key_A, "a");
        const QPixmap shown = window->MainImage()->grab(window->TypedTextShown());
        benchmark::DoNotOptimize(shown.cacheKey());

        state.PauseTiming();
        if (TextEntryState().buffer != "a") {
            state.SkipWithError("the character was not typed");
            break;
        }
        Key(window, QEvent::KeyPress, Qt::Key_Backspace, "\b");
        Key(window, QEvent::KeyRelease, Qt::Key_Backspace, "\b");
        state.ResumeTiming();
    }
    state.counters["objects_on_stave"] = Stave(kStave).nobj;
}
BENCHMARK(BM_TypeOneCharacterShown)->Unit(benchmark::kMillisecond);

} // namespace
