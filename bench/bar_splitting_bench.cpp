// Cutting curves, lines and hairpins at the bar lines of a long score and
// joining them again, as the reflow does around moving its bars: 250
// systems of 4 staves, 200 objects a stave, every bar with a slur, a line
// and a hairpin running over its closing bar line. Between runs the score's
// staves are put back from a copy, outside the timing.
#include "bench/music/bench_music.h"
#include "layout/bar_splitting.h"
#include "model/score.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kStaves = 1000;
constexpr int kStavesPerSystem = 4;
constexpr int kObjectsPerStave = 200;
constexpr int kBarWidth = 80;

using bench_music::AddObject;

// Per bar: a bar line on a system's first stave, six crotchets, a slur of
// three points, a line and a hairpin from the middle of the bar into the
// next one.
void BuildScore(Score& score)
{
    for (int n = 1; n <= kStaves; ++n) {
        TStave& s = AllocateStave(score, n);
        s.sy = 100 + 80 * ((n - 1) % 8);
        s.pagen = std::uint16_t((n - 1) / 8 + 1);
        s.minx = 20;
        s.maxx = 1900;
        s.lines = 5;
        s.join = n % kStavesPerSystem != 0;
        const bool top = (n - 1) % kStavesPerSystem == 0;
        for (int bar = 0; s.nobj + 12 <= kObjectsPerStave; ++bar) {
            const int x0 = 40 + bar * kBarWidth;
            if (top)
                AddObject(s, otBarline, x0 + kBarWidth, s.sy);
            for (int k = 0; k < 6; ++k) {
                TScoreObject& note = AddObject(s, otNote, x0 + 8 + 11 * k, s.sy - 4 * (k % 5));
                note.note.d = durCrotchet;
                note.note.p = std::int8_t(k % 5);
            }
            const int first = s.nobj + 1;
            for (int k = 0; k < 3; ++k) {
                TScoreObject& point = AddObject(s, otCurve, x0 + 40 + 35 * k, s.sy - 30 - 6 * (k % 2));
                point.curve.c_lf = std::uint8_t(k == 0 ? 0 : first + k - 1);
                point.curve.c_rt = std::uint8_t(k == 2 ? 0 : first + k + 1);
            }
            TScoreObject& line = AddObject(s, otLine, x0 + 50, s.sy + 30);
            line.line.relx = 60;
            line.line.rely = 7;
            line.line.wend = 6;
            TScoreObject& hairpin = AddObject(s, otHairpin, x0 + 45, s.sy + 40);
            hairpin.hairpin.hwid = 70;
            hairpin.hairpin.high = 8;
        }
    }
    score.NStaves = kStaves;
}

void BM_SplitAndRejoinAtBarlines(benchmark::State& state)
{
    Score score;
    EditSession session;
    BuildScore(score);
    std::vector<TStave> saved(kStaves + 1);
    for (int n = 1; n <= kStaves; ++n)
        std::memcpy(&saved[std::size_t(n)], &score.Stave(n), sizeof(TStave));
    for (auto _ : state) {
        SplitObjectsAtBarlines(score, session, 1, score.NStaves);
        RejoinSplitObjects(score, session, 1, score.NStaves);
        state.PauseTiming();
        for (int n = 1; n <= kStaves; ++n)
            std::memcpy(&score.Stave(n), &saved[std::size_t(n)], sizeof(TStave));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SplitAndRejoinAtBarlines)->Unit(benchmark::kMillisecond);

} // namespace
