// Drawing a dense page: 12 systems of 4 staves, about 200 objects a stave
// (accidentals, crotchets with staccato, quavers with flags, three-note
// chords, rests, bar lines; clef, key and time), at a stave size of 0.13
// inch so that the 48 staves fit the A4 page. The whole page is drawn as the
// score window draws it: into the page image, and in print mode into the
// print image at three times its size.
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/services.h"
#include "render/chord_layout.h"
#include "render/gui/canvas.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/text_metrics.h"
#include "tests/gui/small_score.h"
#include "window/gui/page_image.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>
#include <memory>

namespace {

constexpr int kSystems = 12;
constexpr int kStavesPerSystem = 4;
constexpr int kObjectsPerStave = 200;
constexpr double kStaveSize = 0.13;
constexpr int kSystemPitch = 200;
constexpr int kStavePitch = 44;

using small_score::AddNote;
using small_score::Append;

void FillStave(int n, int role)
{
    TStave& st = Stave(n);
    TScoreObject& clef = Append(n, otClef, 26);
    clef.clef.clef = role == 3 ? ckBass : ckTreble;
    Append(n, otKeysig, 56).keysig.ks = std::int8_t(role - 2);
    TScoreObject& time = Append(n, otTimesig, 90);
    time.timesig.top = 4;
    time.timesig.bot = 4;
    const int barWidth = 86;
    for (int bar = 0; st.nobj < kObjectsPerStave - 10; ++bar) {
        const int x = 130 + barWidth * bar;
        const int p = (bar + role) % 7 - 3;
        TScoreObject& acc = Append(n, otAccidental, x - 10);
        acc.accidental.ap = std::int8_t(p);
        acc.accidental.atyp = std::int8_t(bar % 3 - 1);
        acc.y = st.sy - p * 4;
        AddNote(n, x, p, durCrotchet);
        st.objects[st.nobj].note.stac = 1;
        AddNote(n, x + 20, p + 2, durQuaver);
        AddNote(n, x + 32, p + 1, durQuaver);
        for (int k : {-2, 0, 2})
            AddNote(n, x + 46, p + k, durCrotchet);
        AddNote(n, x + 64, 0, durQuaver);
        st.objects[st.nobj].note.rest = 1;
        AddNote(n, x + 74, p + 3, durQuaver);
        Append(n, otBarline, x + 84);
    }
}

struct DensePage {
    RecordingMessageBoxes boxes;   // the page image is over 16 MB: warned once
    QtTextMetrics metrics;
    std::unique_ptr<TPageImageWindow> window;

    DensePage()
    {
        SetTextMetrics(&metrics);
        InstallChordLayout();
        InstallStaveDrawers();
        InstallNoteDrawers();
        ResetScore();
        TStave& page = AllocateStave(0);
        page.invisible = 1;
        PageLayout = small_score::A4Page();
        StaveSize = kStaveSize;
        FontTable[0] = TFont{"Arial", 10, 0, 1};
        ScoreSettings.barNumberFont = FontTable[0];
        int n = 0;
        for (int sys = 0; sys < kSystems; ++sys) {
            for (int k = 0; k < kStavesPerSystem; ++k) {
                TStave& s = AllocateStave(++n);
                s.sy = 40 + kSystemPitch * sys + kStavePitch * k;
                s.minx = 20;
                s.maxx = 1770;
                s.pagen = 1;
                s.lines = 5;
                s.join = k + 1 < kStavesPerSystem ? 1 : 0;
                NStaves = std::uint16_t(n);
                FillStave(n, k);
                RecalcStaveExtents(s);
            }
        }
        PageCount = 1;
        CurStave = 1;
        window = std::make_unique<TPageImageWindow>();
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
    if (page.window->PageBitmap().isNull()) {
        state.SkipWithError("no page image");
        return;
    }
    PrintMode = false;
    for (auto _ : state) {
        page.window->drawall(1);
        benchmark::DoNotOptimize(page.window->PageBitmap().constBits());
    }
    const QImage& image = page.window->PageBitmap();
    state.counters["width"] = image.width();
    state.counters["height"] = image.height();
    state.counters["objects"] = double(kSystems * kStavesPerSystem * Stave(1).nobj);
}
BENCHMARK(BM_DrawDensePage)->Unit(benchmark::kMillisecond);

// Printing makes the print image (three times the page image each way) and
// draws into it. The first run also measures what that takes from memory:
// the growth of the peak resident size, which a later run no longer shows.
void BM_PrintDensePage(benchmark::State& state)
{
    static double peakGrowthMb = -1;
    DensePage& page = Page();
    if (page.window->PageBitmap().isNull()) {
        state.SkipWithError("no page image");
        return;
    }
    const long before = MaxRssKb();
    QImage& target = page.window->PrintImage();
    target = QImage(3 * page.window->PageBitmap().width(), 3 * page.window->PageBitmap().height(),
                    QImage::Format_RGB32);
    PrintOffsetX = PrintOffsetY = 0;
    PrintMode = true;
    page.window->drawall(1);
    if (peakGrowthMb < 0)
        peakGrowthMb = double(MaxRssKb() - before) / 1024.0;
    for (auto _ : state) {
        page.window->drawall(1);
        benchmark::DoNotOptimize(target.constBits());
    }
    PrintMode = false;
    state.counters["print_image_MB"] = double(target.sizeInBytes()) / (1024.0 * 1024.0);
    state.counters["peak_growth_MB"] = peakGrowthMb;
    state.counters["peak_MB"] = double(MaxRssKb()) / 1024.0;
    target = QImage();
}
BENCHMARK(BM_PrintDensePage)->Unit(benchmark::kMillisecond);

} // namespace
