// Save MIDI of a whole score, as the playback dialog writes it: the
// performance built (bar preparation, grouping, timed events and their map,
// repeats checked), converted into MIDI events and written to a file. A
// 1,000-stave score (250 systems of 4 staves of 19 bars, about 200 objects
// a stave) should take under a second; a one-page tune (5 systems of 2
// staves of 4 bars) under a millisecond.
#include "bench/music/bench_music.h"
#include "model/score.h"
#include "playback/performance.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

const bench_music::Shape kThousandStaves{"thousand", 5, 4, 19, 0.13};

void SaveWholeScore(benchmark::State& state, const bench_music::Shape& shape, int pages)
{
    Score score;
    EditSession session;
    bench_music::BuildScore(score, session, shape, pages);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("scv-midi-bench-" + std::to_string(getpid()) + ".mid");
    const PerformanceOptions o = PerformanceOptions::WholeScore(score, file.string(), true);
    for (auto _ : state)
        if (!BuildPerformance(score, session, o))
            state.SkipWithError("the build failed");
    state.counters["staves"] = score.NStaves;
    state.counters["bytes"] = double(std::filesystem::file_size(file));
    std::filesystem::remove(file);
}

void BM_SaveMidiThousandStaves(benchmark::State& state)
{
    SaveWholeScore(state, kThousandStaves, 50);
}
BENCHMARK(BM_SaveMidiThousandStaves)->Unit(benchmark::kMillisecond);

void BM_SaveMidiOnePageTune(benchmark::State& state)
{
    SaveWholeScore(state, bench_music::Light(), 1);
}
BENCHMARK(BM_SaveMidiOnePageTune)->Unit(benchmark::kMicrosecond);

} // namespace
