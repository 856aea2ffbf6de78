// Dragging the end point of a curve on a dense page: the pointer is pressed
// on the curve's last point and each timed step is one mouse move with the
// button held - the curve erased, its point moved, the curve and its
// neighbours drawn again in the edit colour on the page image. The page
// has 12 systems of 4 staves of about 120 objects each; the curve (three
// points) lies over the music of one stave.
#include "bench/gui/light_page_window.h"
#include "model/primitives.h"
#include "model/score.h"
#include "render/gui/draw_curves.h"
#include "window/gui/mouse_editing.h"
#include "window/gui/score_window.h"

#include <benchmark/benchmark.h>

namespace {

using namespace dense_page;

constexpr int kStave = 22;

void FillWithCurve(Score& score, int n, int role)
{
    FillLightStave(score, n, role);
    if (n != kStave)
        return;
    TStave& stave = score.Stave(n);
    const int first = stave.nobj + 1;
    const int xs[] = {900, 1000, 1100};
    for (int i = 0; i < 3; ++i) {
        TScoreObject& point = small_score::Append(score, n, otCurve, xs[i]);
        point.y = stave.sy - (i == 1 ? 60 : 40);
        point.curve.cdep = 2;
        point.curve.cgrad = 90;
        point.curve.c_lf = std::uint8_t(i == 0 ? 0 : first + i - 1);
        point.curve.c_rt = std::uint8_t(i == 2 ? 0 : first + i + 1);
    }
}

TLightPageWindow& Dense()
{
    static TLightPageWindow dense = [] {
        InstallCurveDrawing();
        return TLightPageWindow(FillWithCurve);
    }();
    return dense;
}

// The curve's last point in `score`: the one with no next point.
const TScoreObject* CurveEnd(const Score& score)
{
    const TStave& stave = score.Stave(kStave);
    for (int i = 1; i <= stave.nobj; ++i)
        if (stave.objects[i].typ == otCurve && stave.objects[i].curve.c_lf != 0 && stave.objects[i].curve.c_rt == 0)
            return &stave.objects[i];
    return nullptr;
}

void BM_DragCurveEndOnDensePage(benchmark::State& state)
{
    TLightPageWindow& dense = Dense();
    TMDIChild* window = dense.window;
    if (PageImageMissing(state, window->PageImage()))
        return;
    window->SetEditUnlocked(true);
    const Score& score = window->EditedScore();
    const TScoreObject* end = CurveEnd(score);
    if (!end) {
        state.SkipWithError("no curve on the page");
        return;
    }
    const int x = end->x;
    const int y = end->y;
    MouseMoveAt(window->Context(), 0, x, y);
    MouseDownAt(window->Context(), Qt::LeftButton, 0, x, y);
    if (window->Session().EditMode != emDragObject) {
        state.SkipWithError("the curve point was not picked up");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        ++step;
        MouseMoveAt(window->Context(), ssLeft, x + step % 40, y + step % 16);
        benchmark::DoNotOptimize(window->PageImage().PageBitmap().constBits());
    }
    // The drop stores where the point was dragged to.
    const int lastX = x + step % 40;
    const int lastY = y + step % 16;
    MouseUpAt(window->Context(), Qt::LeftButton, 0, lastX, lastY);
    const TScoreObject* dropped = CurveEnd(score);
    if (!dropped || dropped->x != lastX || dropped->y != lastY)
        state.SkipWithError("the curve point did not follow the pointer");
    state.counters["objects_on_stave"] = score.Stave(kStave).nobj;
}
BENCHMARK(BM_DragCurveEndOnDensePage)->Unit(benchmark::kMillisecond);

} // namespace
