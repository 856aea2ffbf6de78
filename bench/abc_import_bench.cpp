// ABC import of a whole tune book, as `scvtool abc-import BOOK --all` does
// it: each tune's header fields and music lines read, its staves built,
// fitted to the page and written as a score file of the older format under
// a free name. The book is the example tunes that the comparisons with
// abc2midi take, four times over.
#include "bench/abc_tune_book.h"
#include "interchange/abc_import.h"
#include "model/frame_settings.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

class QuietMessages : public AbcImportMessages {
public:
    void WarnOnce(int) override {}
    void Warn(const std::string&) override {}
    void Error(const std::string&) override { ++errors; }
    int errors = 0;
};

void BM_ImportAbcTuneBook(benchmark::State& state)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("scv-abc-import-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const bench_abc::TuneBook book = bench_abc::WriteTuneBook(folder, 4);
    if (book.tunes.empty()) {
        state.SkipWithError("no example tunes (abcmidi and abcm2ps not installed)");
        fs::remove_all(folder);
        return;
    }
    const fs::path scores = folder / "scores";
    QuietMessages messages;
    AbcImportOptions options;
    options.folder = scores.string();
    FrameSettings settings;
    settings.DefaultPageRecord = StartingPageRecord(false);
    long staves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(scores);
        fs::create_directories(scores);
        staves = 0;
        state.ResumeTiming();
        for (const abc_peers::AbcTune& tune : book.tunes)
            staves += ImportAbcTune(tune.lines, settings, options, messages).staveCount;
    }
    if (messages.errors != 0)
        state.SkipWithError("a tune was not imported");
    state.counters["tunes"] = double(book.tunes.size());
    state.counters["staves"] = double(staves);
    state.counters["per_tune_us"] = benchmark::Counter(double(book.tunes.size()),
                                                       benchmark::Counter::kIsIterationInvariantRate
                                                           | benchmark::Counter::kInvert);
    fs::remove_all(folder);
}
BENCHMARK(BM_ImportAbcTuneBook)->Unit(benchmark::kMillisecond);

} // namespace
