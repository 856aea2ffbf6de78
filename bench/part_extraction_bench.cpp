// Extracting the parts of a 20-stave score of 50 systems (1,000 staves):
// each stave holds a clef, a key and time signature and four bars of
// crotchets, the top stave of each system the bar lines and a Global
// title; every part is written as a score file of its own into a private
// folder. The target is under 2 s for the whole run.
#include "bench/music/bench_music.h"
#include "interchange/part_extraction.h"
#include "model/frame.h"
#include "model/primitives.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/score_window.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

constexpr int kParts = 20;
constexpr int kSystems = 50;

// Objects stand at y 0, as the extraction reads no heights.
TScoreObject& Add(TStave& stave, TObjectType type, int x)
{
    return bench_music::AddObject(stave, type, x, 0);
}

void BuildOrchestra(Score& score)
{
    score.PageLayout = TPageRecord{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.3, 0.3, 0, 0};
    score.StaveSize = 0.27;
    score.FontTable[0] = TFont{"Arial", 10, 0, 1};
    AllocateStave(score, 0);
    int n = 0;
    for (int system = 0; system < kSystems; ++system) {
        for (int part = 1; part <= kParts; ++part) {
            TStave& stave = AllocateStave(score, ++n);
            stave.sname = "Part " + std::to_string(part);
            stave.sy = 100 + 80 * (n - 1);
            stave.minx = 20;
            stave.maxx = 760;
            stave.pagen = 1;
            stave.lines = 5;
            stave.join = part < kParts;
            Add(stave, otClef, 30);
            Add(stave, otKeysig, 60).keysig.ks = 2;
            TScoreObject& time = Add(stave, otTimesig, 90);
            time.timesig.top = 4;
            time.timesig.bot = 4;
            for (int bar = 0; bar < 4; ++bar) {
                for (int beat = 0; beat < 4; ++beat) {
                    TScoreObject& note = Add(stave, otNote, 120 + 160 * bar + 35 * beat);
                    note.note.d = durCrotchet;
                    note.note.p = std::int8_t(beat - 2);
                }
                if (part == 1)
                    Add(stave, otBarline, 260 + 160 * bar);
            }
            if (part == 1) {
                TScoreObject& title = Add(stave, otFulltext, 300);
                title.fulltext.fstr = "Allegro";
                title.set(oaGlobal);
            }
        }
    }
    score.NStaves = std::uint16_t(n);
    for (int s = 0; s <= n; ++s)
        RecalcStaveExtents(score, score.Stave(s));
}

void BM_ExtractParts20x50(benchmark::State& state)
{
    Score score;
    EditSession session;
    FrameSettings settings;
    ScoreWindow window(session);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("scorvane_part_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    BuildOrchestra(score);
    score.ScoreFileName = (folder / "Orchestra.SCV").string();
    int files = 0;
    for (auto _ : state) {
        RecordingMessageBoxes boxes;
        for (int k = 0; k < kParts; ++k)
            boxes.Answer(mrYes);   // the files of the last round are replaced
        PartExtraction extraction(score, session, settings);
        extraction.folder = folder.string();
        if (extraction.Run({}) != StartResult::Finished)
            state.SkipWithError("the extraction stopped");
        files = int(std::distance(std::filesystem::directory_iterator(folder), {}));
    }
    state.counters["files"] = files;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ExtractParts20x50)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
