// The note dialog's answers applied to 2,000 selected notes on 40 staves of
// a dense page: the undo record of the staves, the notes written, the
// staves packed and refreshed, the modified mark and the one repaint of the
// window. Each run alternates the staccato so that every run changes every
// note; the undo ring is emptied between runs, outside the timing.
#include "bench/gui/light_page_window.h"
#include "model/chord_layout.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/selection.h"
#include "model/services.h"
#include "model/undo_ring.h"
#include "render/gui/draw_barlines.h"
#include "render/gui/draw_beams.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/text_metrics.h"
#include "window/attribute_commands.h"
#include "window/gui/score_window.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace dense_page;

constexpr int kSelectedStaves = 40;
constexpr int kNotesPerStave = 50;

void FillStave(int n, int role)
{
    AddStaveStart(n, role);
    for (int bar = 0; TheScore.Stave(n).nobj < 110; ++bar) {
        AddBarNotes(n, BarX(bar), BarPitch(bar, role));
        small_score::Append(n, otBarline, BarX(bar) + 84);
    }
}

struct SelectedPage : TLightPageWindow {
    SelectedPage() : TLightPageWindow(FillStave) {}

    // The first 50 non-rest notes of staves 1 to 40.
    static void SelectNotes()
    {
        TheSession.Selection.assign(1, TSelectionEntry{});
        for (int n = 1; n <= kSelectedStaves; ++n) {
            int taken = 0;
            for (int i = 1; i <= TheScore.Stave(n).nobj && taken < kNotesPerStave; ++i) {
                const TScoreObject& o = TheScore.Stave(n).objects[i];
                if (o.typ == otNote && !o.note.rest) {
                    TheSession.Selection.push_back({std::uint16_t(n), std::uint8_t(i)});
                    ++taken;
                }
            }
        }
        TheSession.SelectionCount = std::int32_t(TheSession.Selection.size() - 1);
    }
};

void BM_ApplyNoteAnswersTo2000Notes(benchmark::State& state)
{
    static SelectedPage page;
    SelectedPage::SelectNotes();
    int staccato = 1;
    for (auto _ : state) {
        attrcmd::TNoteAnswers answers;
        answers.staccato = staccato;
        staccato = 3 - staccato;
        benchmark::DoNotOptimize(attrcmd::ApplyNoteAnswers(TheScore, TheSession, answers));
        state.PauseTiming();
        UndoDiscard(UndoCount);
        state.ResumeTiming();
    }
    state.counters["notes"] = TheSession.SelectionCount;
}
BENCHMARK(BM_ApplyNoteAnswersTo2000Notes)->Unit(benchmark::kMillisecond);

} // namespace
