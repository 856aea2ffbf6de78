// Placing one note by keyboard on a dense page, from the key events to the
// page image: the score window gets the key-up of a note letter (the ghost
// is drawn) and Space (the undo record is written, the note stored, the
// stave packed, the chord laid out, the note and its neighbours drawn, the
// insertion point moved on). The page has 12 systems of 4 staves of about
// 120 objects each; between runs the note is taken back by undo, outside
// the timing.
#include "model/recording_boxes.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/services.h"
#include "render/chord_layout.h"
#include "render/gui/draw_barlines.h"
#include "render/gui/draw_beams.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/text_metrics.h"
#include "tests/gui/small_score.h"
#include "window/gui/childwin.h"
#include "window/undo_ring.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>

#include <cstdint>

namespace {

constexpr int kSystems = 12;
constexpr int kStavesPerSystem = 4;
constexpr double kStaveSize = 0.13;
constexpr int kSystemPitch = 200;
constexpr int kStavePitch = 44;
// The note goes into this stave, between two bars of music.
constexpr int kStave = 22;
constexpr int kNoteX = 1000;

void FillStave(int n, int role)
{
    using small_score::AddNote;
    using small_score::Append;
    TStave& st = Stave(n);
    Append(n, otClef, 26).clef.clef = role == 3 ? ckBass : ckTreble;
    Append(n, otKeysig, 56).keysig.ks = std::int8_t(role - 2);
    TScoreObject& time = Append(n, otTimesig, 90);
    time.timesig.top = 4;
    time.timesig.bot = 4;
    for (int bar = 0; st.nobj < 120; ++bar) {
        const int x = 130 + 86 * bar;
        const int p = (bar + role) % 7 - 3;
        AddNote(n, x, p, durCrotchet);
        AddNote(n, x + 20, p + 2, durQuaver);
        AddNote(n, x + 32, p + 1, durQuaver);
        for (int k : {-2, 0, 2})
            AddNote(n, x + 46, p + k, durCrotchet);
        AddNote(n, x + 64, 0, durQuaver);
        st.objects[st.nobj].note.rest = 1;
        if (bar % 2 == 0)
            Append(n, otBarline, x + 84);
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

        PageLayout = small_score::A4Page();
        StaveSize = kStaveSize;
        int n = 0;
        for (int sys = 0; sys < kSystems; ++sys) {
            for (int k = 0; k < kStavesPerSystem; ++k) {
                TStave& s = AllocateStave(++n);
                s.sy = 40 + kSystemPitch * sys + kStavePitch * k;
                s.minx = 20;
                s.maxx = 1770;
                s.pagen = 1;
                s.lines = 5;
                s.join = k + 1 < kStavesPerSystem ? 1 : 0;
                NStaves = std::uint16_t(n);
                FillStave(n, k);
                StaveRefresh(n);   // packed, as the editor leaves a stave
            }
        }
        PageCount = 1;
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
    if (window->PageBitmap().isNull()) {
        state.SkipWithError("no page image");
        return;
    }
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
