// Find in files over 1,000 score files: ten folders of 100 text score files,
// each four light pages of the benchmark music (bench/music) with a title,
// none holding the text looked for, so every file is read to its end. The
// files are written once, outside the timing, into a private folder of the
// run.
#include "bench/music/bench_music.h"
#include "files/find_in_files.h"
#include "files/score_writer.h"

#include "model/frame.h"
#include "model/object_kinds.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/text_objects.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

constexpr int kFolders = 10;
constexpr int kFilesPerFolder = 100;
constexpr int kPages = 4;

// The benchmark music with a title over its first stave.
void BuildScore(Score& score, EditSession& session)
{
    bench_music::BuildScore(score, session, bench_music::Light(), kPages);
    TScoreObject& title = score.Stave(1).objects[++score.Stave(1).nobj];
    ClearObject(title);
    title.typ = otFulltext;
    title.fulltext.fstr = "Sonatina";
    title.role = trTitle;
}

class Counter : public FindInFilesListener {
public:
    void Found(const std::string&) override { ++found; }
    bool StopRequested() override { return false; }
    int found = 0;
};

void BM_FindInThousandFiles(benchmark::State& state)
{
    RecordingMessageBoxes boxes;
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("scv-find-bench-" + std::to_string(getpid()));
    std::string error;
    const std::string first = (root / "first.scv").string();
    std::filesystem::create_directories(root);
    {
        Score score;
        EditSession session;
        FrameSettings settings;
        BuildScore(score, session);
        if (WriteScoreFile(score, session, settings, first, 0, score.NStaves, -1, false, false, error) != ScoreWriteResult::Written) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    for (int f = 0; f < kFolders; ++f) {
        const std::filesystem::path folder = root / ("folder" + std::to_string(f));
        std::filesystem::create_directories(folder);
        for (int k = 0; k < kFilesPerFolder; ++k)
            std::filesystem::copy_file(first, folder / ("score" + std::to_string(k) + ".scv"));
    }
    std::filesystem::remove(first);
    int found = 0;
    for (auto _ : state) {
        Counter counter;
        FindInFiles search("allegro", false, counter);
        search.SearchFolder(root.string());
        found = counter.found;
    }
    state.counters["files"] = kFolders * kFilesPerFolder;
    state.counters["found"] = found;
    state.counters["file_KB"] =
        double(std::filesystem::file_size(root / "folder0" / "score0.scv")) / 1024.0;
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_FindInThousandFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
