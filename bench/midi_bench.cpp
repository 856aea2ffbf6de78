// Save MIDI of a whole score, as the playback dialog writes it: the
// performance built (bar preparation, grouping, timed events and their map,
// repeats checked), converted into MIDI events and written to a file. A
// 1,000-stave score (250 systems of 4 staves of 19 bars, about 200 objects
// a stave) should take under a second; a one-page tune (5 systems of 2
// staves of 4 bars) under a millisecond. One note tied on through
// thousands of notes costs what as many notes untied cost: each chain is
// followed once, not once for each of its notes.
#include "bench/music/bench_music.h"
#include "model/measures.h"
#include "model/score.h"
#include "playback/performance.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

const bench_music::Shape kThousandStaves{"thousand", 5, 4, 19, 0.13};

// Times saving the whole score as a MIDI file; counts the file's bytes.
void TimeMidiSave(benchmark::State& state, Score& score, EditSession& session)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("scv-midi-bench-" + std::to_string(getpid()) + ".mid");
    const PerformanceOptions o = PerformanceOptions::WholeScore(score, file.string(), true);
    for (auto _ : state)
        if (!BuildPerformance(score, session, o))
            state.SkipWithError("the build failed");
    state.counters["bytes"] = double(std::filesystem::file_size(file));
    std::filesystem::remove(file);
}

void SaveWholeScore(benchmark::State& state, const bench_music::Shape& shape, int pages)
{
    Score score;
    EditSession session;
    bench_music::BuildScore(score, session, shape, pages);
    TimeMidiSave(state, score, session);
    state.counters["staves"] = score.NStaves;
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

// `notes` semibreves on one pitch, a bar each and twenty to a stave, each
// stave a system of its own: with tied, every note tied to the next, across
// every system break, as one note held through them all.
void BuildLongNote(Score& score, EditSession& session, int notes, bool tied)
{
    constexpr int PerStave = 20;
    const int staves = (notes + PerStave - 1) / PerStave;
    // The light pages give the staves, their page and places.
    bench_music::BuildScore(score, session, bench_music::Light(), (staves + 9) / 10);
    int k = 0;
    for (int n = 1; n <= score.NStaves; ++n) {
        TStave& s = score.Stave(n);
        s.join = 0;
        s.nobj = 0;
        if (k == notes)
            continue;
        s.maxx = std::int16_t(100 + 30 * PerStave);
        auto append = [&s](TObjectType type, int x) -> TScoreObject& { return bench_music::AddObject(s, type, x); };
        append(otClef, 30).clef.clef = ckTreble;
        if (n == 1) {
            TScoreObject& time = append(otTimesig, 60);
            time.timesig.top = 4;
            time.timesig.bot = 4;
        }
        const int onStave = std::min(PerStave, notes - k);
        for (int j = 0; j < onStave; ++j, ++k) {
            const int i = s.nobj + 1;
            TNoteData& note = append(otNote, 90 + 30 * j).note;
            note.d = durSemibreve;
            note.s = stemUp;
            if (tied && k > 0)
                note.t_lf = std::uint8_t(j == 0 ? CrossSystemTie : i - 2);
            if (tied && k + 1 < notes)
                note.t_rt = std::uint8_t(j + 1 == onStave ? CrossSystemTie : i + 2);
            append(otBarline, 105 + 30 * j);
        }
    }
}

void BM_SaveMidiLongNote(benchmark::State& state)
{
    Score score;
    EditSession session;
    BuildLongNote(score, session, int(state.range(0)), state.range(1) != 0);
    TimeMidiSave(state, score, session);
}
// Notes, tied (1) or not (0).
BENCHMARK(BM_SaveMidiLongNote)
    ->Args({2500, 1})
    ->Args({5000, 1})
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace
