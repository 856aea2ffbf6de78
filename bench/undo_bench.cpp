// A whole-score undo snapshot of a large score and its restore: the ring
// writes and reads one full stave record per stave.
#include "model/score.h"
#include "model/undo_ring.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

constexpr int kStaves = 1000;

// The ring file goes to the data folder: keep it out of the user's own, in
// a folder removed at exit (the ring file itself goes with UndoClose).
struct PrivateDataFolder {
    PrivateDataFolder()
    {
        if (!::mkdtemp(name.data()))
            std::abort();
        ::setenv("SCORVANE_DATA_DIR", name.c_str(), 1);
    }
    ~PrivateDataFolder() { ::rmdir(name.c_str()); }
    std::string name = "/tmp/scorvane-bench-XXXXXX";
};

void UsePrivateDataFolder()
{
    static PrivateDataFolder folder;
}

void BuildScore(Score& score, EditSession& session)
{
    for (int n = 1; n <= kStaves; ++n) {
        TStave& s = AllocateStave(score, n);
        s.sy = 60 + 120 * ((n - 1) % 8);
        s.pagen = std::uint16_t((n - 1) / 8 + 1);
        s.join = (n % 4) != 0;
        s.lines = 5;
        s.nobj = 120;
        for (int i = 1; i <= s.nobj; ++i) {
            TScoreObject& o = s.objects[i];
            o.typ = otNote;
            o.x = std::int16_t(20 + 5 * i);
            o.y = s.sy;
            o.note.d = std::uint8_t(i % 8);
            o.note.p = std::int8_t(i % 9 - 4);
        }
    }
    score.NStaves = kStaves;
    session.CurStave = 1;
    score.StaveSize = 0.3;
    UsePrivateDataFolder();
    UndoDepth = INT32_MAX;
    UndoOpen();
}

void BM_UndoSnapshotWholeScore(benchmark::State& state)
{
    Score score;
    EditSession session;
    BuildScore(score, session);
    for (auto _ : state) {
        UndoSaveRange(score, session, 1, ukWholeScore, score.NStaves);
        UndoDiscard(UndoCount);   // the next snapshot reuses the same slots
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * (kStaves + 1) * std::int64_t(UndoRecordSize));
    UndoClose();
}
BENCHMARK(BM_UndoSnapshotWholeScore)->Unit(benchmark::kMillisecond);

void BM_UndoRestoreWholeScore(benchmark::State& state)
{
    Score score;
    EditSession session;
    BuildScore(score, session);
    for (auto _ : state) {
        state.PauseTiming();
        UndoSaveRange(score, session, 1, ukWholeScore, score.NStaves);
        state.ResumeTiming();
        Undo(score, session);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * (kStaves + 1) * std::int64_t(UndoRecordSize));
    UndoClose();
}
BENCHMARK(BM_UndoRestoreWholeScore)->Unit(benchmark::kMillisecond);

} // namespace
