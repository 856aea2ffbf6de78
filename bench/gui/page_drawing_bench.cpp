// Drawing a dense page: 12 systems of 4 staves, about 200 objects a stave
// (accidentals, crotchets with staccato, quavers with flags, three-note
// chords, rests, bar lines; clef, key and time), at a stave size of 0.13
// inch so that the 48 staves fit the A4 page. The whole page is drawn as the
// score window draws it: into the page image, and in print mode into the
// print image at three times its size.
#include "bench/gui/dense_page.h"
#include "model/program_settings.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/services.h"
#include "model/chord_layout.h"
#include "render/gui/canvas.h"
#include "render/gui/surface.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/text_metrics.h"
#include "render/gui/page_image.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

namespace {

using namespace dense_page;

constexpr int kObjectsPerStave = 200;

struct DensePage {
    RecordingMessageBoxes boxes;   // the page image is over 16 MB: warned once
    QtTextMetrics metrics;
    Score score;
    EditSession session;
    FrameSettings settings;   // the benchmark's own, which the window draws with
    std::unique_ptr<TPageImageWindow> window;

    DensePage()
    {
        SetTextMetrics(&metrics);
        InstallChordLayout();
        InstallStaveDrawers();
        InstallNoteDrawers();
        TStave& page = AllocateStave(score, 0);
        page.invisible = 1;
        score.FontTable[0] = TFont{"Arial", 10, 0, 1};
        score.ScoreSettings.barNumberFont = score.FontTable[0];
        BuildDensePage(score, [this](int n, int role) {
            AddStaveStart(score, n, role);
            AddFullBars(score, n, role, kObjectsPerStave, true);
            RecalcStaveExtents(score, score.Stave(n));
        });
        session.CurStave = 1;
        window = std::make_unique<TPageImageWindow>(score, session, settings);
        if (window->AllocatePageImage())
            window->UpdatePageExtent();
    }
};

DensePage& Page()
{
    static DensePage page;
    return page;
}

long MaxRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_DrawDensePage(benchmark::State& state)
{
    DensePage& page = Page();
    if (PageImageMissing(state, page.window->PageImage()))
        return;
    // The page drawn once first, outside the timing, as the print benchmark
    // does: the first drawing makes what the process keeps (glyph pictures,
    // fonts), which an earlier benchmark may already have made.
    page.window->PageImage().drawall(1);
    for (auto _ : state) {
        page.window->PageImage().drawall(1);
        benchmark::DoNotOptimize(page.window->PageImage().PageBitmap().constBits());
    }
    const QImage& image = page.window->PageImage().PageBitmap();
    state.counters["width"] = image.width();
    state.counters["height"] = image.height();
    state.counters["objects"] = double(kSystems * kStavesPerSystem * page.score.Stave(1).nobj);
}
BENCHMARK(BM_DrawDensePage)->Unit(benchmark::kMillisecond);

// Printing makes the print image (three times the page image each way, one
// bit a pixel) and draws into it. The first run also measures what that takes from memory:
// the growth of the peak resident size, which a later run no longer shows.
void BM_PrintDensePage(benchmark::State& state)
{
    static double peakGrowthMb = -1;
    DensePage& page = Page();
    if (PageImageMissing(state, page.window->PageImage()))
        return;
    const long before = MaxRssKb();
    // One bit a pixel, as the print run makes it.
    const TPageImage::PrintingPage printing(page.window->PageImage());
    const DrawSurface surface = StartPrintDrawing(page.window->PageImage());
    QImage& target = *surface.Image();
    page.window->PageImage().DrawPage(surface, 1);
    if (peakGrowthMb < 0)
        peakGrowthMb = double(MaxRssKb() - before) / 1024.0;
    for (auto _ : state) {
        page.window->PageImage().DrawPage(surface, 1);
        benchmark::DoNotOptimize(target.constBits());
    }
    FailIfNotDrawn(state, target);
    state.counters["print_image_MB"] = double(target.sizeInBytes()) / (1024.0 * 1024.0);
    state.counters["peak_growth_MB"] = peakGrowthMb;
    state.counters["peak_MB"] = double(MaxRssKb()) / 1024.0;
    target = QImage();
}
BENCHMARK(BM_PrintDensePage)->Unit(benchmark::kMillisecond);

} // namespace
