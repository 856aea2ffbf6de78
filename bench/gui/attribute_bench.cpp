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

void FillStave(Score& score, int n, int role)
{
    AddStaveStart(score, n, role);
    for (int bar = 0; score.Stave(n).nobj < 110; ++bar) {
        AddBarNotes(score, n, BarX(bar), BarPitch(bar, role));
        small_score::Append(score, n, otBarline, BarX(bar) + 84);
    }
}

struct SelectedPage : TLightPageWindow {
    SelectedPage() : TLightPageWindow(FillStave) {}

    // The first 50 non-rest notes of staves 1 to 40, selected in the
    // window's session.
    void SelectNotes()
    {
        const Score& score = window->EditedScore();
        EditSession& session = window->Session();
        session.Selection.assign(1, TSelectionEntry{});
        for (int n = 1; n <= kSelectedStaves; ++n) {
            int taken = 0;
            for (int i = 1; i <= score.Stave(n).nobj && taken < kNotesPerStave; ++i) {
                const TScoreObject& o = score.Stave(n).objects[i];
                if (o.typ == otNote && !o.note.rest) {
                    session.Selection.push_back({std::uint16_t(n), std::uint8_t(i)});
                    ++taken;
                }
            }
        }
        session.SelectionCount = std::int32_t(session.Selection.size() - 1);
    }
};

void BM_ApplyNoteAnswersTo2000Notes(benchmark::State& state)
{
    static SelectedPage page;
    page.SelectNotes();
    Score& score = page.window->EditedScore();
    EditSession& session = page.window->Session();
    int staccato = 1;
    for (auto _ : state) {
        attrcmd::TNoteAnswers answers;
        answers.staccato = staccato;
        staccato = 3 - staccato;
        benchmark::DoNotOptimize(attrcmd::ApplyNoteAnswers(score, session, answers));
        state.PauseTiming();
        UndoDiscard(UndoCount);
        state.ResumeTiming();
    }
    state.counters["notes"] = session.SelectionCount;
}
BENCHMARK(BM_ApplyNoteAnswersTo2000Notes)->Unit(benchmark::kMillisecond);

} // namespace
