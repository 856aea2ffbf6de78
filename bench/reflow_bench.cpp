// Reflowing a long score: 1,000 staves in 250 systems of 4, 200 objects a
// stave, dealt out afresh at the density whose number of systems is nearest
// the score's own: the checks, the whole-score undo record, every bar
// measured, the rows counted, the new systems built, fitted, renumbered,
// justified and repaginated. The score is built again outside the timing.
#include "bench/thousand_staves.h"
#include "layout/reflow.h"
#include "layout/x_to_time.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/score_window.h"
#include "model/undo_ring.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>


namespace {

using thousand_staves::kStaves;
using thousand_staves::kStavesPerSystem;

class NoUpbeats : public XToTimeQuery {
public:
    double UpbeatTimeAfter(Score&, const EditSession&, int, int, int, bool) const override { return 0; }
};

// Takes the row whose number of systems is nearest the score's own (the
// row marked as the current layout when there is one) and says Yes to
// every question.
class NearestRow : public ReflowQuestions {
public:
    void Refuse(const std::string& text) override { refused = text; }
    bool Ask(ReflowQuestion, const std::string&) override { return true; }
    int ChooseRow(const ReflowChoiceRequest& request) override
    {
        rows = int(request.rows.size());
        int best = 0;
        for (int r = 0; r < rows; ++r)
            if (std::abs(SystemsOf(request.rows[std::size_t(r)]) - current)
                < std::abs(SystemsOf(request.rows[std::size_t(best)]) - current))
                best = r;
        return rows == 0 ? 0 : best + 1;
    }
    static int SystemsOf(const std::string& row) { return std::atoi(row.c_str() + row.find('(') + 1); }
    int current = 0;
    void Inform(const std::string&) override {}
    std::vector<int> ChooseTitlesToFix(const std::vector<std::string>&) override { return {}; }
    std::string refused;
    int rows = 0;
};

// The long score with a treble clef opening every stave and the staves named.
void BuildScore(Score& score, EditSession& session, ScoreWindow& window)
{
    thousand_staves::Build(score, session, window, {.firstX = 40, .clef = true, .named = true, .pageLength = 1150});
}

void BM_ReflowScore1000(benchmark::State& state)
{
    Score score;
    EditSession session;
    ScoreWindow window(session);
    RecordingMessageBoxes boxes;
    int systems = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BuildScore(score, session, window);
        boxes.clear();
        NearestRow questions;
        questions.current = kStaves / kStavesPerSystem;
        ReflowRequest request;
        request.first = 1;
        request.last = score.NStaves;
        request.targetWidth = score.Stave(1).maxx;
        state.ResumeTiming();
        if (ReflowScore(score, session, request, questions, NoUpbeats()) < 0)
            state.SkipWithError(("refused: " + questions.refused).c_str());
        state.PauseTiming();
        systems = score.NStaves / kStavesPerSystem;
        rows = questions.rows;
        UndoClose();
        state.ResumeTiming();
    }
    state.counters["systems"] = systems;
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ReflowScore1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
