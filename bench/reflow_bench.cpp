// Reflowing a long score: 1,000 staves in 250 systems of 4, 200 objects a
// stave, dealt out afresh at the density whose number of systems is nearest
// the score's own: the checks, the whole-score undo record, every bar
// measured, the rows counted, the new systems built, fitted, renumbered,
// justified and repaginated. The score is built again outside the timing.
#include "layout/pagination.h"
#include "layout/reflow.h"
#include "layout/x_to_time.h"
#include "model/recording_boxes.h"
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
    std::string name = "/tmp/scorvane-reflow-bench-XXXXXX";
};

class NoUpbeats : public XToTimeQuery {
public:
    double UpbeatTimeAfter(int, int, int, bool) const override { return 0; }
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

// A treble clef at the start of every stave, then notes with stem points
// and accidentals 3 pixels apart, a bar line after every tenth object on
// the systems' first staves; paginated.
void BuildScore(ScoreWindow& window)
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
        s.sname = n % kStavesPerSystem == 1 ? "Violin" : "Other " + std::to_string((n - 1) % kStavesPerSystem);
        const bool top = n % kStavesPerSystem == 1;
        for (int i = 1; i <= kObjectsPerStave; ++i) {
            TScoreObject& o = s.objects[i];
            ClearObject(o);
            o.x = std::int16_t(40 + 3 * i);
            o.y = y;
            if (i == 1) {
                o.typ = otClef;
                o.x = 30;
                o.clef.clef = ckTreble;
            } else if (top && i % 10 == 0) {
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
    window.SetPageImageSize(800, 1150);
    PaginateSystems(window.PageImageHeight());
    UndoDepth = INT32_MAX;
    UndoOpen();
}

void BM_ReflowScore1000(benchmark::State& state)
{
    ScoreWindow window;
    SetScoreWindow(&window);
    RecordingMessageBoxes boxes;
    int systems = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BuildScore(window);
        boxes.clear();
        NearestRow questions;
        questions.current = kStaves / kStavesPerSystem;
        ReflowRequest request;
        request.first = 1;
        request.last = NStaves;
        request.targetWidth = Stave(1).maxx;
        state.ResumeTiming();
        if (ReflowScore(request, questions, NoUpbeats()) < 0)
            state.SkipWithError(("refused: " + questions.refused).c_str());
        state.PauseTiming();
        systems = NStaves / kStavesPerSystem;
        rows = questions.rows;
        UndoClose();
        state.ResumeTiming();
    }
    state.counters["systems"] = systems;
    state.counters["rows"] = rows;
    ResetScore();
    SetScoreWindow(nullptr);
}
BENCHMARK(BM_ReflowScore1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
