// Find in files over 1,000 score files: ten folders of 100 text score files,
// each a two-page score of 16 staves (notes, bar lines and a lyric syllable
// under every note: 1,920 text objects), none holding the text looked for,
// so every file is read to its end. The files are written once, outside the
// timing, into a private folder of the run.
#include "files/find_in_files.h"
#include "files/score_writer.h"

#include "model/object_kinds.h"
#include "model/recording_boxes.h"
#include "model/score.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

constexpr int kFolders = 10;
constexpr int kFilesPerFolder = 100;
constexpr int kStaves = 16;
constexpr int kNotesPerStave = 120;

TScoreObject& Add(TStave& s, TObjectType type, int x, int y)
{
    TScoreObject& o = s.objects[++s.nobj];
    ClearObject(o);
    o.typ = type;
    o.x = std::int16_t(x);
    o.y = y;
    return o;
}

void BuildScore()
{
    ResetScore();
    FontTable.fill(TFont{"", 8, 0, 1});
    FontTable[1] = TFont{"Times New Roman", 11, 0, 1};
    PageLayout = TPageRecord{8.268, 11.693, 0.5, 0.5, 0.6, 0.6, 0, 0.3, 0.3, 0, 0};
    StaveSize = 0.3;
    AllocateStave(0);
    for (int n = 1; n <= kStaves; ++n) {
        TStave& s = AllocateStave(n);
        s.sy = 100 + ((n - 1) % 8) * 120;
        s.minx = 25;
        s.maxx = 760;
        s.pagen = std::uint16_t(1 + (n - 1) / 8);
        s.lines = 5;
        Add(s, otClef, 30, s.sy).clef.clef = ckTreble;
        for (int k = 0; k < kNotesPerStave && s.nobj < 248; ++k) {
            const int x = 60 + 5 * k;
            TScoreObject& note = Add(s, otNote, x, s.sy - 4 * (k % 5));
            note.note.d = durCrotchet;
            note.note.p = std::int8_t(k % 5);
            TScoreObject& lyric = Add(s, otFulltext, x, s.sy + 40);
            lyric.fulltext.ffnt = 1;
            lyric.fulltext.fstr = "la-" + std::to_string(k);
            lyric.role = 1;
            if (k % 4 == 3)
                Add(s, otBarline, x + 3, s.sy);
        }
    }
    NStaves = kStaves;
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
    BuildScore();
    std::string error;
    const std::string first = (root / "first.scv").string();
    std::filesystem::create_directories(root);
    if (WriteScoreFile(first, 0, NStaves, -1, false, false, error) != ScoreWriteResult::Written) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int f = 0; f < kFolders; ++f) {
        const std::filesystem::path folder = root / ("folder" + std::to_string(f));
        std::filesystem::create_directories(folder);
        for (int k = 0; k < kFilesPerFolder; ++k)
            std::filesystem::copy_file(first, folder / ("score" + std::to_string(k) + ".scv"));
    }
    std::filesystem::remove(first);
    ResetScore();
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
