// Transposing the whole of a long score up a perfect fifth as the
// "Transposing" dialog does once its questions are answered: the undo
// record of every stave, a key signature given to each stave, seven
// semitone steps over every object (key check, notes, accidentals
// respelled), the bars of every system respaced to the new key signatures
// and every stave packed. Between runs the transposition is taken back as
// the Undo command takes it back, outside the timing.
#include "bench/thousand_staves.h"
#include "layout/pagination.h"
#include "model/score.h"
#include "model/score_window.h"
#include "model/undo_ring.h"
#include "window/transposition.h"

#include <benchmark/benchmark.h>

namespace {

void BM_TransposeThousandStaves(benchmark::State& state)
{
    Score score;
    EditSession session;
    ScoreWindow window(session);
    thousand_staves::Build(score, session, window, {.firstX = 100, .clef = true});
    TransposeRequest request;
    request.distance = 7;
    request.extent = teWholeScore;
    for (auto _ : state) {
        if (Transpose(score, session, request) != TransposeOutcome::Done)
            state.SkipWithError("the transposition failed");
        state.PauseTiming();
        int stave = 0;
        bool restored = false;
        UndoStep(score, session, stave, restored, true, {});
        state.ResumeTiming();
    }
    state.counters["staves"] = score.NStaves;
    UndoClose();
}
BENCHMARK(BM_TransposeThousandStaves)->Unit(benchmark::kMillisecond);

} // namespace
