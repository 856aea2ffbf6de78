// Finding the object under the pointer on a full page: 12 systems of 4
// staves, about 200 objects a stave (notes, chords, rests, accidentals, bar
// lines; clef, key and time) plus a line, a hairpin and a lyric text on
// every stave, at a stave size of 0.13 inch so that the 48 staves fit the
// A4 page. A mouse move runs this search once. The worst case is a point
// that nothing holds: all three passes walk every object of the page.
#include "bench/gui/dense_page.h"
#include "model/score.h"
#include "model/services.h"
#include "model/chord_layout.h"
#include "render/gui/text_metrics.h"
#include "window/pointer_hits.h"

#include <benchmark/benchmark.h>

namespace {

using namespace dense_page;

constexpr int kObjectsPerStave = 200;

void FillHitStave(Score& score, int n, int role)
{
    using small_score::Append;
    const TStave& st = score.Stave(n);
    AddStaveStart(score, n, role);
    TScoreObject& line = Append(score, n, otLine, 200);
    line.y = st.sy - 20;
    line.line.relx = 300;
    TScoreObject& pin = Append(score, n, otHairpin, 700);
    pin.y = st.sy + 22;
    pin.hairpin.hwid = 120;
    pin.hairpin.high = 6;
    TScoreObject& lyric = Append(score, n, otPageText, 900);
    lyric.y = st.sy + 14;
    lyric.piece.text = "la";
    lyric.piece.emel = 40;
    AddFullBars(score, n, role, kObjectsPerStave, false);
}

struct FullPage {
    QtTextMetrics metrics;
    Score score;
    EditSession session;
    int objects = 0;

    FullPage()
    {
        SetTextMetrics(&metrics);
        InstallChordLayout();
        AllocateStave(score, 0).invisible = 1;
        score.FontTable[0] = TFont{"Arial", 10, 0, 1};
        BuildDensePage(score, [this](int n, int role) {
            FillHitStave(score, n, role);
            objects += score.Stave(n).nobj;
        });
        session.CurStave = 1;
        // The chords are laid out once, as drawing the page does.
        ObjectAtPoint(score, 1, Point{-100, -100}, emMusic);
    }
};

FullPage& Page()
{
    static FullPage page;
    return page;
}

void TimeHitTest(benchmark::State& state, const Point& p)
{
    FullPage& page = Page();
    // One search first, outside the timing: the first measures the page's
    // texts in their font, which the process sets up once, so that the runs
    // do not depend on whether an earlier benchmark did that.
    benchmark::DoNotOptimize(ObjectAtPoint(page.score, 1, p, emMusic));
    for (auto _ : state) {
        ObjectHit hit = ObjectAtPoint(page.score, 1, p, emMusic);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["objects"] = page.objects;
}

void BM_HitTestMiss(benchmark::State& state)
{
    // Between two systems, right of the music: nothing holds it.
    const Point p{1760, 40 + kSystemPitch * 11 - 40};
    TimeHitTest(state, p);
}
BENCHMARK(BM_HitTestMiss)->Unit(benchmark::kMicrosecond);

void BM_HitTestLastStave(benchmark::State& state)
{
    const Score& score = Page().score;
    // The last bar line of the page's last stave.
    const TStave& last = score.Stave(score.NStaves);
    const TScoreObject* bar = nullptr;
    for (int i = last.nobj; i >= 1 && !bar; --i)
        if (last.objects[i].typ == otBarline)
            bar = &last.objects[i];
    const Point p{bar->x, bar->y};
    TimeHitTest(state, p);
}
BENCHMARK(BM_HitTestLastStave)->Unit(benchmark::kMicrosecond);

} // namespace
