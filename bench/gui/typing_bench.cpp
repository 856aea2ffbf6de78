// One character typed into a lyric line on a dense page, from the key
// event to the page shown: the score window gets the key press (the
// character goes into the provisional text, the caret moves on), and the
// part of the page view under the provisional text is painted (the page
// image with the text laid over it). The page has 12 systems of 4 staves of
// about 120 objects each; between runs the character is taken back by
// Backspace, outside the timing.
#include "bench/gui/light_page_window.h"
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

const TFont kSerif{"Liberation Serif", 12, 0, 1};

// The dense page with a lyric line started under stave kStave.
struct TypingWindow : TLightPageWindow {
    TypingWindow() : TLightPageWindow(FillLightStave, &kSerif)
    {
        window->SetCurrentStave(kStave, false);
        window->Commands().Run("acLyric");
    }
};

TypingWindow& Typing()
{
    static TypingWindow typing;
    return typing;
}

void BM_TypeOneCharacterShown(benchmark::State& state)
{
    TypingWindow& typing = Typing();
    TMDIChild* window = typing.window;
    if (PageImageMissing(state, window->PageImage()))
        return;
    if (window->Session().EditMode != emText || !window->Edit().text.lyrics) {
        state.SkipWithError("the lyric line did not start");
        return;
    }
    // One character typed and taken back first, outside the timing: the
    // first one pays for what the process sets up once (the text's font,
    // the grab's buffers), so that the runs do not depend on whether an
    // earlier benchmark paid for it.
    SendKey(window, QEvent::KeyPress, Qt::Key_A, "a");
    SendKey(window, QEvent::KeyRelease, Qt::Key_A, "a");
    benchmark::DoNotOptimize(window->Pointer()->MainImage()->grab(window->TypedTextShown()).cacheKey());
    SendKey(window, QEvent::KeyPress, Qt::Key_Backspace, "\b");
    SendKey(window, QEvent::KeyRelease, Qt::Key_Backspace, "\b");
    for (auto _ : state) {
        SendKey(window, QEvent::KeyPress, Qt::Key_A, "a");
        SendKey(window, QEvent::KeyRelease, Qt::Key_A, "a");
        const QPixmap shown = window->Pointer()->MainImage()->grab(window->TypedTextShown());
        benchmark::DoNotOptimize(shown.cacheKey());

        state.PauseTiming();
        if (window->Edit().text.buffer != "a") {
            state.SkipWithError("the character was not typed");
            break;
        }
        SendKey(window, QEvent::KeyPress, Qt::Key_Backspace, "\b");
        SendKey(window, QEvent::KeyRelease, Qt::Key_Backspace, "\b");
        state.ResumeTiming();
    }
    state.counters["objects_on_stave"] = window->EditedScore().Stave(kStave).nobj;
}
BENCHMARK(BM_TypeOneCharacterShown)->Unit(benchmark::kMillisecond);

} // namespace
