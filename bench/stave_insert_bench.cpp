// Inserting a stave into a long score as the "Add new stave below" command
// does: the insertion's undo record, the stave put into the table, the
// staves below moved down and the score repaginated. Between runs the
// insertion is taken back as the Undo command takes it back, outside the
// timing.
#include "layout/pagination.h"
#include "layout/stave_structure.h"
#include "model/edit_transaction.h"
#include "model/score.h"
#include "model/score_window.h"
#include "model/undo_ring.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

constexpr int kStaves = 1000;
constexpr int kStavesPerSystem = 4;
constexpr int kObjectsPerStave = 200;

struct PrivateFolder {
    PrivateFolder()
    {
        if (!::mkdtemp(name.data()))
            std::abort();
        ::setenv("SCORVANE_DATA_DIR", name.c_str(), 1);
    }
    ~PrivateFolder() { ::rmdir(name.c_str()); }
    std::string name = "/tmp/scorvane-insert-bench-XXXXXX";
};

// 250 systems of 4 staves, 200 objects a stave (notes with stem points,
// accidentals, bar lines on the systems' first staves), paginated: two
// systems to a page, with pageLength - 900 pixels to spare.
void BuildScore(ScoreWindow& window, int pageLength)
{
    static PrivateFolder folder;
    ResetScore();
    int y = 100;
    for (int n = 1; n <= kStaves; ++n) {
        TStave& s = AllocateStave(n);
        s.sy = y;
        s.miny = y - 38;
        s.maxy = y + 25;
        s.minx = 10;
        s.maxx = 760;
        s.lines = 5;
        s.pagen = 1;
        s.join = n % kStavesPerSystem != 0;
        const bool top = n % kStavesPerSystem == 1;
        for (int i = 1; i <= kObjectsPerStave; ++i) {
            TScoreObject& o = s.objects[i];
            ClearObject(o);
            o.x = std::int16_t(20 + 3 * i);
            o.y = y;
            if (top && i % 10 == 0) {
                o.typ = otBarline;
            } else if (i % 10 == 5) {
                o.typ = otAccidental;
                o.accidental.ap = std::int8_t(i % 7 - 3);
            } else {
                o.typ = otNote;
                o.note.d = std::uint8_t(3 + i % 3);
                o.note.p = std::int8_t(i % 7 - 3);
                o.note.stemStart = {o.x + 6, y};
                o.note.stemEnd = {o.x + 6, y - 28};
            }
        }
        s.nobj = kObjectsPerStave;
        y += s.join ? 100 : 150;
    }
    NStaves = kStaves;
    CurStave = 1;
    window.SetPageImageSize(800, pageLength);
    PaginateSystems(window.PageImageHeight());
    UndoDepth = INT32_MAX;
    UndoOpen();
}

// after: the stave the new one goes below (the last of a system, as "Add
// new stave below" inserts between systems without asking).
void InsertStave(benchmark::State& state, int after, int pageLength)
{
    ScoreWindow window;
    SetScoreWindow(&window);
    BuildScore(window, pageLength);
    for (auto _ : state) {
        CurStave = std::uint16_t(after);
        {
            EditTransaction edit(UndoScope::None());
            InsertStaves(edit, after, false, true);
        }
        state.PauseTiming();
        int stave = 0;
        bool restored = false;
        UndoStep(stave, restored, true, {});
        PaginateSystems(window.PageImageHeight());
        state.ResumeTiming();
    }
    state.counters["staves"] = NStaves;
    state.counters["pages"] = PageCount;
    UndoClose();
    ResetScore();
    SetScoreWindow(nullptr);
}

// A page that has room for it: the insertion's own undo record.
void BM_InsertStaveIn1000(benchmark::State& state) { InsertStave(state, 500, 1150); }
BENCHMARK(BM_InsertStaveIn1000)->Unit(benchmark::kMillisecond);

// A full page: the next system goes over to the next page, and so on to the
// end, and the undo record holds the whole score.
void BM_InsertStaveIn1000PushingPages(benchmark::State& state) { InsertStave(state, 500, 950); }
BENCHMARK(BM_InsertStaveIn1000PushingPages)->Unit(benchmark::kMillisecond);

} // namespace
