// Moving one bar between systems of a long score: the last bar of a system
// in the middle of 1,000 staves goes down to the next system as one undo
// step of its two systems written to the ring file, both systems justified,
// ties joined, clefs and keys carried, and the whole score's bars
// renumbered. Undone between runs outside the timing.
#include "bench/music/bench_music.h"
#include "layout/bar_moves.h"

#include "layout/bar_numbers.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/score_window.h"
#include "model/undo_ring.h"
#include "playback/performance_timing.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int BenchStaves = 1000;
constexpr int StavesPerSystem = 4;   // 250 systems
constexpr int BarsPerStave = 6;

using bench_music::AddObject;

// Clef, key and 4/4, then bars of eight quavers on every stave, the bar
// lines on each system's top stave: about 55 objects a stave.
void BuildScore(Score& score, EditSession& session)
{
    for (int n = 1; n <= BenchStaves; ++n) {
        TStave& s = AllocateStave(score, n);
        const int k = (n - 1) % StavesPerSystem;
        const int system = (n - 1) / StavesPerSystem;
        s.pagen = std::uint16_t(system / 4 + 1);
        s.sy = 100 + 120 * k + 600 * (system % 4);
        s.minx = 20;
        s.maxx = 1200;
        s.lines = 5;
        s.join = k + 1 < StavesPerSystem;
        s.sname = k == 0 ? "Violin" : k == 1 ? "Viola" : k == 2 ? "Cello" : "Bass";
        AddObject(s, otClef, 24).clef.clef = ckTreble;
        AddObject(s, otKeysig, 44).keysig.ks = 2;
        TScoreObject& time = AddObject(s, otTimesig, 70);
        time.timesig.top = 4;
        time.timesig.bot = 4;
        int x = 100;
        for (int bar = 0; bar < BarsPerStave; ++bar) {
            for (int q = 0; q < 8; ++q, x += 20) {
                TScoreObject& note = AddObject(s, otNote, x);
                note.note.d = durQuaver;
                note.note.p = std::int8_t(q - 4);
            }
            if (k == 0)
                AddObject(s, otBarline, x);
            x += 20;
        }
    }
    score.NStaves = BenchStaves;
    for (int n = 1; n <= BenchStaves; ++n)
        StaveRefresh(score, session, n);
    score.Stave(1).sbarn = 1;
    RenumberAllBars(score, session, PerformanceTiming());
}

void BM_MoveOneBarBetweenSystems(benchmark::State& state)
{
    Score score;
    EditSession session;
    BuildScore(score, session);
    ScoreWindow window(session);
    window.SetPageImageSize(1300, 2600);
    UndoOpen();
    const int middle = BenchStaves / 2 + 1;
    state.counters["objects on the middle stave"] = score.Stave(middle).nobj;
    for (auto _ : state) {
        if (!MoveLastBarDown(score, session, middle, true, PerformanceTiming()))
            state.SkipWithError("the move was refused");
        state.PauseTiming();
        state.counters["after the move"] = score.Stave(middle).nobj;
        int stave = 0;
        bool restored = false;
        UndoStep(score, session, stave, restored, false, {});
        state.ResumeTiming();
    }
    UndoClose();
}
BENCHMARK(BM_MoveOneBarBetweenSystems)->Unit(benchmark::kMillisecond);

} // namespace
