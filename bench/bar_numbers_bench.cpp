// Bar numbering of a long score: every system's top stave is walked, its bar
// lines numbered and their show flags set, bar lines at one x merged first,
// and the opening bar timed (a timing-only performance of the first system)
// to find an upbeat.
#include "bench/music/bench_music.h"
#include "layout/bar_numbers.h"

#include "model/score.h"
#include "model/symbols.h"
#include "playback/performance_timing.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int BenchStaves = 1000;
constexpr int StavesPerSystem = 4;   // 250 systems
constexpr int BarsPerStave = 20;

using bench_music::AddObject;

// Clef and 4/4, a one-beat upbeat, then bars of four crotchets and a few
// quavers: about 120 objects a stave. Every tenth system has a multi-bar
// rest, every seventh a forced number.
void BuildScore(Score& score)
{
    for (int n = 1; n <= BenchStaves; ++n) {
        TStave& s = AllocateStave(score, n);
        const int k = (n - 1) % StavesPerSystem;
        const int system = (n - 1) / StavesPerSystem;
        s.pagen = std::uint16_t(system / 4 + 1);
        s.sy = 100 + 120 * k;
        s.minx = 20;
        s.maxx = 1200;
        s.lines = 5;
        s.join = k + 1 < StavesPerSystem;
        s.showbn = k == 0;
        s.sname = k == 0 ? "Violin" : k == 1 ? "Viola" : k == 2 ? "Cello" : "Bass";
        AddObject(s, otClef, 24).clef.clef = ckTreble;
        TScoreObject& time = AddObject(s, otTimesig, 44);
        time.timesig.top = 4;
        time.timesig.bot = 4;
        int x = 60;
        AddObject(s, otNote, x).note.d = durCrotchet;
        x += 10;
        for (int bar = 0; bar < BarsPerStave && s.nobj < 240; ++bar) {
            if (k == 0)
                AddObject(s, otBarline, x);
            x += 8;
            if (bar == 5 && system % 10 == 0) {
                TScoreObject& rest = AddObject(s, otSymbolRow, x + 10);
                rest.sy = SymMultiBarRest;
                rest.row.spare = 4;
                x += 40;
                continue;
            }
            for (int beat = 0; beat < 4; ++beat, x += 10) {
                TScoreObject& note = AddObject(s, otNote, x);
                note.note.d = beat == 3 ? durQuaver : durCrotchet;
                note.note.p = std::int8_t(beat - 2);
                if (beat == 3) {
                    TScoreObject& next = AddObject(s, otNote, x + 5);
                    next.note.d = durQuaver;
                }
            }
        }
        if (k == 0 && system % 7 == 3)
            for (int i = s.nobj; i >= 1; --i)
                if (s.objects[i].typ == otBarline) {
                    s.objects[i].barline.fbn = std::uint16_t(100 * system);
                    break;
                }
    }
    score.NStaves = BenchStaves;
    score.Stave(1).sbarn = 1;
    score.ScoreSettings.barnumtype = 3;
    score.ScoreSettings.barnumfreq = 5;
}

void BM_RenumberAllBars(benchmark::State& state)
{
    Score score;
    EditSession session;
    BuildScore(score);
    for (auto _ : state) {
        RenumberAllBars(score, session, PerformanceTiming());
        const std::uint16_t lastBar = score.Stave(BenchStaves - StavesPerSystem + 1).sbarn;
        benchmark::DoNotOptimize(lastBar);
    }
    state.counters["last bar"] = score.Stave(BenchStaves - StavesPerSystem + 1).sbarn;
    // 1 when the upbeat was found.
    state.counters["first bar line"] = score.Stave(1).objects[4].barline.bn;
}
BENCHMARK(BM_RenumberAllBars)->Unit(benchmark::kMillisecond);

} // namespace
