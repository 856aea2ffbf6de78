// Saving and reading back a large score as a text score file: 1,000 staves
// of about 200 objects (notes with beams, ties and tuplets, accidentals, bar
// lines, lyrics, slurs, hairpins, lines and a clef, key and time at the start
// of each stave).
#include "bench/music/bench_music.h"
#include "files/score_reader.h"
#include "files/score_writer.h"

#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>


namespace {

// Times WriteScoreFile and ReadScoreFile on the same generated score and reports the file size and
// peak memory beside the time. Both benchmarks build the score first and use the same temporary
// path; the reading one writes its own file before its loop, so neither depends on the other
// having run. The peak mark is reset after this preparation, so it starts from a process that
// already holds the whole score. The file is measured before it is removed.
constexpr int BenchStaves = 1000;

using bench_music::AddObject;

// Fills the score with the large score.
void BuildLargeScore(Score& score)
{
    // Fills every slot first, then replaces slot 1, the one the lyrics name in ffnt; the other
    // order would wipe that font out.
    score.FontTable.fill(TFont{"", 8, 0, 1});
    score.FontTable[1] = TFont{"Times New Roman", 11, fsItalic, 1};
    score.PageLayout = TPageRecord{8.268, 11.693, 0.5, 0.5, 0.6, 0.6, 0, 0.3, 0.3, 0, 0};
    score.StaveSize = 0.3;
    AllocateStave(score, 0);
    for (int n = 1; n <= BenchStaves; ++n) {
        TStave& s = AllocateStave(score, n);
        s.sy = 100 + (n % 8) * 120;
        s.miny = s.sy - 60;
        s.maxy = s.sy + 60;
        s.minx = 25;
        s.maxx = 760;
        s.pagen = std::uint16_t(1 + (n - 1) / 8);
        s.lines = 5;
        s.sname = "Violoncello " + std::to_string(n % 4);
        s.midiU = 43;
        s.join = n % 4 != 0;
        AddObject(s, otClef, 30, s.sy).clef.clef = ckBass;
        AddObject(s, otKeysig, 45, s.sy).keysig.ks = -2;
        AddObject(s, otTimesig, 60, s.sy).timesig = {3, 4, 0, 0};
        int x = 80;
        // Bars of 9 and 11 objects alternate after the 3 opening ones: 19 bars give 192, still
        // under 196, and the twentieth brings the stave to 203. Beam links are stored in 8 bits,
        // so object numbers must stay below 256.
        while (s.nobj < 196) {
            // One bar: six quavers beamed in pairs, an accidental, a lyric
            // syllable, every other bar a slur and a hairpin.
            const int first = s.nobj + 1;
            // Links are object numbers and must point both ways. In the first bar first is 4: note
            // 4 gets b_rt 5 and note 5 gets b_lf 4.
            for (int k = 0; k < 6; ++k) {
                TScoreObject& note = AddObject(s, otNote, x + 16 * k, s.sy - 4 * (k % 5));
                note.note.d = durQuaver;
                note.note.p = std::int8_t(k % 5);
                note.note.s = stemUp;
                note.note.b_lf = k % 2 ? std::uint8_t(first + k - 1) : 0;
                note.note.b_rt = k % 2 ? 0 : std::uint8_t(first + k + 1);
                note.note.bar = std::uint16_t(x);
                // Two numbers packed into one field, 3 in the low byte and 2 in the next, 515
                // together.
                if (k == 3)
                    note.note.dm = 3 | (2 << 8);
            }
            TScoreObject& acc = AddObject(s, otAccidental, x - 6, s.sy);
            acc.accidental.ap = 2;
            acc.accidental.atyp = 1;
            TScoreObject& lyric = AddObject(s, otFulltext, x, s.sy + 40);
            lyric.fulltext.ffnt = 1;
            lyric.fulltext.fstr = "syl-";
            lyric.role = 1;
            // x goes 80, 190, 300, so the integer quotient goes 0, 1, 2 and every second bar gets
            // the pair.
            if ((x / 110) % 2) {
                TScoreObject& curve = AddObject(s, otCurve, x, s.sy - 30);
                curve.curve.cdep = 2;
                curve.curve.cgrad = 90;
                TScoreObject& hairpin = AddObject(s, otHairpin, x, s.sy + 30);
                hairpin.hairpin = {90, 12, 1, 0, 127, 0};
            }
            AddObject(s, otBarline, x + 100, s.sy);
            x += 110;
        }
    }
    score.NStaves = BenchStaves;
}

std::string BenchFile()
{
    return (std::filesystem::temp_directory_path() / "scorvane_bench_score.svd").string();
}

// The process's peak resident memory since the last ResetPeak, from the
// kernel's high-water mark.
void ResetPeak()
{
    // On Linux, writing 5 here sets the peak back to the present resident size. The temporary
    // stream closes, and so flushes, before the function returns.
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The line reads like "VmHWM: 204800 kB": substr drops the six-character label, stod skips the
    // blanks and stops at the unit, and the division gives 200. Without such a line the result is
    // 0.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void BM_SaveLargeScore(benchmark::State& state)
{
    RecordingMessageBoxes boxes;
    Score score;
    EditSession session;
    BuildLargeScore(score);
    std::size_t objects = 0;
    for (int s = 1; s <= score.NStaves; ++s)
        objects += score.Stave(s).nobj;
    const std::string file = BenchFile();
    std::string error;
    FrameSettings settings;
    ResetPeak();
    for (auto _ : state) {
        if (WriteScoreFile(score, session, settings, file, 0, score.NStaves, -1, false, false, error) != ScoreWriteResult::Written)
            state.SkipWithError(error.c_str());
    }
    state.counters["objects"] = double(objects);
    // One more than BenchStaves, for stave 0. sizeof leaves out text the strings keep on the heap.
    state.counters["score_MB"] = double(sizeof(TStave)) * (BenchStaves + 1) / 1048576.0;
    state.counters["file_MB"] = double(std::filesystem::file_size(file)) / 1048576.0;
    state.counters["peak_rss_MB"] = PeakMegabytes();
    std::filesystem::remove(file);
}
BENCHMARK(BM_SaveLargeScore)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadLargeScore(benchmark::State& state)
{
    RecordingMessageBoxes boxes;
    Score score;
    EditSession session;
    BuildLargeScore(score);
    const std::string file = BenchFile();
    std::string error;
    FrameSettings settings;
    if (WriteScoreFile(score, session, settings, file, 0, score.NStaves, -1, false, false, error) != ScoreWriteResult::Written) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Comes after the write, so that the writer's memory does not count towards the reader's peak.
    ResetPeak();
    for (auto _ : state) {
        // Emptying the score is left out of the time, but not out of the peak, which goes on being
        // recorded while the timer is paused.
        state.PauseTiming();
        ResetScore(score);
        AllocateStave(score, 0);
        state.ResumeTiming();
        ScoreReadResult result = ReadScoreFile(file, score, settings);
        if (result.code != ScoreReadCode::Read || score.NStaves != BenchStaves)
            state.SkipWithError("the score did not read back");
    }
    state.counters["file_MB"] = double(std::filesystem::file_size(file)) / 1048576.0;
    state.counters["peak_rss_MB"] = PeakMegabytes();
    state.counters["score_MB"] = double(sizeof(TStave)) * (BenchStaves + 1) / 1048576.0;
    std::filesystem::remove(file);
}
BENCHMARK(BM_ReadLargeScore)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
