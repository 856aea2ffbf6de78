// Placing one note by keyboard on a dense page, from the key events to the
// page image: the score window gets the key-up of a note letter (the ghost
// is drawn) and Space (the undo record is written, the note stored, the
// stave packed, the chord laid out, the note and its neighbours drawn, the
// insertion point moved on). The page has 12 systems of 4 staves of about
// 120 objects each; between runs the note is taken back by undo, outside
// the timing.
#include "bench/gui/light_page_window.h"
#include "model/recording_boxes.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/services.h"
#include "model/chord_layout.h"
#include "render/gui/draw_barlines.h"
#include "render/gui/draw_beams.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/text_metrics.h"
#include "window/gui/score_window.h"
#include "model/undo_ring.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>

#include <cstdint>

namespace {

using namespace dense_page;

// The note goes into this stave, between two bars of music.
constexpr int kStave = 22;
constexpr int kNoteX = 1000;

TLightPageWindow& Dense()
{
    static TLightPageWindow dense(FillLightStave);
    return dense;
}

void BM_PlaceNoteByKeyOnDensePage(benchmark::State& state)
{
    TLightPageWindow& dense = Dense();
    TMDIChild* window = dense.window;
    if (PageImageMissing(state, window->PageImage()))
        return;
    Score& score = window->EditedScore();
    EditSession& session = window->Session();
    const int before = score.Stave(kStave).nobj;
    for (auto _ : state) {
        state.PauseTiming();
        session.CurStave = kStave;
        session.InsertX = kNoteX;
        state.ResumeTiming();

        SendKey(window, QEvent::KeyPress, Qt::Key_C, "c");
        SendKey(window, QEvent::KeyRelease, Qt::Key_C, "c");
        SendKey(window, QEvent::KeyPress, Qt::Key_Space, " ");
        SendKey(window, QEvent::KeyRelease, Qt::Key_Space, " ");
        benchmark::DoNotOptimize(window->PageImage().PageBitmap().constBits());

        state.PauseTiming();
        if (score.Stave(kStave).nobj != before + 1) {
            state.SkipWithError("the note was not placed");
            break;
        }
        Undo(score, session);
        state.ResumeTiming();
    }
    state.counters["objects_on_stave"] = before;
}
BENCHMARK(BM_PlaceNoteByKeyOnDensePage)->Unit(benchmark::kMillisecond);

} // namespace
