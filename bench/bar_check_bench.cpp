// The bar-length check of a long score: 1,000 staves in 250 systems of 4,
// 200 objects a stave (notes, accidentals, a bar line after every tenth
// object on the systems' first staves), every stave a part of its own, and
// again with the lower two staves of each system braced into one part.
// Each part is timed on copies of its staves, which the score's own take
// back at once.
#include "bench/thousand_staves.h"
#include "model/score.h"
#include "model/score_window.h"
#include "model/undo_ring.h"
#include "playback/bar_check.h"

#include <benchmark/benchmark.h>

namespace {

using thousand_staves::kStaves;
using thousand_staves::kStavesPerSystem;

void BM_CheckBarLengths1000(benchmark::State& state)
{
    const bool braced = state.range(0) != 0;
    Score score;
    EditSession session;
    ScoreWindow window(session);
    thousand_staves::Build(score, session, window, {});
    if (braced)
        for (int s = 3; s <= kStaves; s += kStavesPerSystem)
            score.Stave(s).brace = 1;
    int problems = 0;
    for (auto _ : state)
        problems = CheckPages(score, session, 1, score.NStaves, braced, false, AllNoteHeads, braced).count;
    state.counters["problems"] = problems;
    UndoClose();
}
BENCHMARK(BM_CheckBarLengths1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
