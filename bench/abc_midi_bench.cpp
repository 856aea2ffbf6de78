// A tune book imported tune by tune and each tune's MIDI file written (the
// import's score file loaded as the program loads it, Save MIDI of the whole
// score), beside abc2midi writing the MIDI files of the same book. The two
// take turns within each iteration so that both meet the same load of the
// machine; the counters give each one's time per tune and the ratio (ours
// to abc2midi's, target: at most 2), and how much of ours was CPU time in
// the program and in the system (creating, replacing and reading files).
#include "bench/abc_tune_book.h"
#include "render/text_measures.h"
#include "support/run_program.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// This process's CPU time so far, in the program and in the system.
struct CpuSeconds {
    double user = 0;
    double system = 0;
};

CpuSeconds CpuSecondsSoFar()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

void BM_AbcBookToMidiBesideAbc2midi(benchmark::State& state)
{
    if (const std::string missing = abc_peers::MissingTools(); !missing.empty()) {
        state.SkipWithError(missing.c_str());
        return;
    }
    const fs::path folder = fs::temp_directory_path() / ("scv-abc-midi-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const bench_abc::TuneBook book = bench_abc::WriteTuneBook(folder, int(state.range(0)));
    const fs::path ours = folder / "ours";
    const fs::path theirs = folder / "abc2midi";
    fs::create_directories(ours);
    fs::create_directories(theirs);
    const fs::path theirBook = theirs / "tunes.abc";
    fs::copy_file(book.path, theirBook);

    // The book is imported in one run, as `scvtool abc-import --all` does:
    // one set of text measures, each font file opened once.
    const FontFileTextMetrics metrics;
    double ourSeconds = 0, theirSeconds = 0;
    CpuSeconds ourCpu;
    for (auto _ : state) {
        auto start = Clock::now();
        const CpuSeconds cpuBefore = CpuSecondsSoFar();
        for (const abc_peers::AbcTune& tune : book.tunes) {
            fs::path score;
            std::string error = abc_peers::ImportTune(tune, ours, score, &metrics);
            if (error.empty())
                error = abc_peers::WriteScoreMidi(score, ours / (std::to_string(tune.number) + ".mid"));
            // A tune of rests alone has no MIDI file (abc2midi writes one
            // without notes).
            if (!error.empty() && error != abc_peers::LoadedScore::kNoNotes) {
                state.SkipWithError(("tune " + std::to_string(tune.number) + ": " + error).c_str());
                break;
            }
        }
        ourSeconds += SecondsSince(start);
        const CpuSeconds cpuAfter = CpuSecondsSoFar();
        ourCpu.user += cpuAfter.user - cpuBefore.user;
        ourCpu.system += cpuAfter.system - cpuBefore.system;

        start = Clock::now();
        const ProgramRun run = RunProgram({abc_peers::kAbc2midi, theirBook.string(), "-quiet"});
        theirSeconds += SecondsSince(start);
        if (run.exitCode != 0)
            state.SkipWithError("abc2midi failed");
    }
    const double tunes = double(book.tunes.size()) * double(state.iterations());
    state.counters["tunes"] = double(book.tunes.size());
    state.counters["ours_ms_per_tune"] = 1000 * ourSeconds / tunes;
    state.counters["abc2midi_ms_per_tune"] = 1000 * theirSeconds / tunes;
    state.counters["ours_user_ms_per_tune"] = 1000 * ourCpu.user / tunes;
    state.counters["ours_sys_ms_per_tune"] = 1000 * ourCpu.system / tunes;
    state.counters["ratio"] = theirSeconds > 0 ? ourSeconds / theirSeconds : 0;
    fs::remove_all(folder);
}
// The argument: how many times each chosen tune stands in the book.
BENCHMARK(BM_AbcBookToMidiBesideAbc2midi)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
