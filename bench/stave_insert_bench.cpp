// Inserting a stave into a long score as the "Add new stave below" command
// does: the insertion's undo record, the stave put into the table, the
// staves below moved down and the score repaginated. Between runs the
// insertion is taken back as the Undo command takes it back, outside the
// timing.
#include "bench/thousand_staves.h"
#include "layout/pagination.h"
#include "layout/stave_structure.h"
#include "model/edit_transaction.h"
#include "model/score.h"
#include "model/score_window.h"
#include "model/undo_ring.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>


namespace {

using thousand_staves::kStaves;
using thousand_staves::kStavesPerSystem;

// The long score, two systems to a page with pageLength - 900 pixels to
// spare.
void BuildScore(Score& score, EditSession& session, ScoreWindow& window, int pageLength)
{
    thousand_staves::Build(score, session, window, {.firstX = 20, .pageLength = pageLength});
}

// after: the stave the new one goes below (the last of a system, as "Add
// new stave below" inserts between systems without asking).
void InsertStave(benchmark::State& state, int after, int pageLength)
{
    Score score;
    EditSession session;
    ScoreWindow window(session);
    BuildScore(score, session, window, pageLength);
    for (auto _ : state) {
        session.CurStave = std::uint16_t(after);
        {
            EditTransaction edit(score, session, UndoScope::None());
            InsertStaves(score, session, edit, after, false, true);
        }
        state.PauseTiming();
        int stave = 0;
        bool restored = false;
        UndoStep(score, session, stave, restored, true, {});
        PaginateSystems(score, session, window.PageImageHeight());
        state.ResumeTiming();
    }
    state.counters["staves"] = score.NStaves;
    state.counters["pages"] = score.PageCount;
    UndoClose();
}

// A page that has room for it: the insertion's own undo record.
void BM_InsertStaveIn1000(benchmark::State& state) { InsertStave(state, 500, 1150); }
BENCHMARK(BM_InsertStaveIn1000)->Unit(benchmark::kMillisecond);

// A full page: the next system goes over to the next page, and so on to the
// end, and the undo record holds the whole score.
void BM_InsertStaveIn1000PushingPages(benchmark::State& state) { InsertStave(state, 500, 950); }
BENCHMARK(BM_InsertStaveIn1000PushingPages)->Unit(benchmark::kMillisecond);

} // namespace
