// Placing one note by keyboard on a dense page, from the key events to the
// page image: the score window gets the key-up of a note letter (the ghost
// is drawn) and Space (the undo record is written, the note stored, the
// stave packed, the chord laid out, the note and its neighbours drawn, the
// insertion point moved on). The page has 12 systems of 4 staves of about
// 120 objects each; between runs the note is taken back by undo, outside
// the timing.
#include "bench/gui/dense_page.h"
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

// Lighter than the drawing page: bars without accidentals or a closing
// quaver, a bar line after every second one, up to 120 objects.
void FillStave(int n, int role)
{
    AddStaveStart(n, role);
    for (int bar = 0; Stave(n).nobj < 120; ++bar) {
        AddBarNotes(n, BarX(bar), BarPitch(bar, role));
        if (bar % 2 == 0)
            small_score::Append(n, otBarline, BarX(bar) + 84);
    }
}

struct DenseWindow {
    RecordingMessageBoxes boxes;   // the page image is over 16 MB: warned once
    QtTextMetrics metrics;
    TMDIChild* window = nullptr;

    DenseWindow()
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
        ScoreWin().newScore = true;
        window = new TMDIChild(nullptr);
        window->LoadScore();

        BuildDensePage([](int n, int role) {
            FillStave(n, role);
            StaveRefresh(n);   // packed, as the editor leaves a stave
        });
        window->AllocatePageImage();
        window->UpdatePageExtent();
        window->drawall(1);
    }
};

DenseWindow& Dense()
{
    static DenseWindow dense;
    return dense;
}

void Key(TMDIChild* window, QEvent::Type type, int key, const QString& text)
{
    QKeyEvent event(type, key, Qt::NoModifier, text);
    QApplication::sendEvent(window, &event);
}

void BM_PlaceNoteByKeyOnDensePage(benchmark::State& state)
{
    DenseWindow& dense = Dense();
    TMDIChild* window = dense.window;
    if (PageImageMissing(state, *window))
        return;
    const int before = Stave(kStave).nobj;
    for (auto _ : state) {
        state.PauseTiming();
        CurStave = kStave;
        InsertX = kNoteX;
        state.ResumeTiming();

        Key(window, QEvent::KeyPress, Qt::Key_C, "c");
        Key(window, QEvent::KeyRelease, Qt::Key_C, "c");
        Key(window, QEvent::KeyPress, Qt::Key_Space, " ");
        Key(window, QEvent::KeyRelease, Qt::Key_Space, " ");
        benchmark::DoNotOptimize(window->PageBitmap().constBits());

        state.PauseTiming();
        if (Stave(kStave).nobj != before + 1) {
            state.SkipWithError("the note was not placed");
            break;
        }
        Undo();
        state.ResumeTiming();
    }
    state.counters["objects_on_stave"] = before;
}
BENCHMARK(BM_PlaceNoteByKeyOnDensePage)->Unit(benchmark::kMillisecond);

} // namespace
