// Finding the object under the pointer on a full page: 12 systems of 4
// staves, about 200 objects a stave (notes, chords, rests, accidentals, bar
// lines; clef, key and time) plus a line, a hairpin and a lyric text on
// every stave, at a stave size of 0.13 inch so that the 48 staves fit the
// A4 page. A mouse move runs this search once. The worst case is a point
// that nothing holds: all three passes walk every object of the page.
#include "model/score.h"
#include "model/services.h"
#include "render/chord_layout.h"
#include "render/gui/text_metrics.h"
#include "tests/gui/small_score.h"
#include "window/pointer_hits.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int kSystems = 12;
constexpr int kStavesPerSystem = 4;
constexpr int kObjectsPerStave = 200;
constexpr int kSystemPitch = 200;
constexpr int kStavePitch = 44;

using small_score::AddNote;
using small_score::Append;

void FillHitStave(int n, int role)
{
    TStave& st = Stave(n);
    TScoreObject& clef = Append(n, otClef, 26);
    clef.clef.clef = role == 3 ? ckBass : ckTreble;
    Append(n, otKeysig, 56).keysig.ks = std::int8_t(role - 2);
    TScoreObject& time = Append(n, otTimesig, 90);
    time.timesig.top = 4;
    time.timesig.bot = 4;
    TScoreObject& line = Append(n, otLine, 200);
    line.y = st.sy - 20;
    line.line.relx = 300;
    TScoreObject& pin = Append(n, otHairpin, 700);
    pin.y = st.sy + 22;
    pin.hairpin.hwid = 120;
    pin.hairpin.high = 6;
    TScoreObject& lyric = Append(n, otPageText, 900);
    lyric.y = st.sy + 14;
    lyric.piece.text = "la";
    lyric.piece.emel = 40;
    for (int bar = 0; st.nobj < kObjectsPerStave - 10; ++bar) {
        const int x = 130 + 86 * bar;
        const int p = (bar + role) % 7 - 3;
        TScoreObject& acc = Append(n, otAccidental, x - 10);
        acc.accidental.ap = std::int8_t(p);
        acc.accidental.atyp = std::int8_t(bar % 3 - 1);
        acc.y = st.sy - p * 4;
        AddNote(n, x, p, durCrotchet);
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

struct FullPage {
    QtTextMetrics metrics;
    int objects = 0;

    FullPage()
    {
        SetTextMetrics(&metrics);
        InstallChordLayout();
        ResetScore();
        AllocateStave(0).invisible = 1;
        PageLayout = small_score::A4Page();
        StaveSize = 0.13;
        FontTable[0] = TFont{"Arial", 10, 0, 1};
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
                FillHitStave(n, k);
                objects += s.nobj;
            }
        }
        PageCount = 1;
        CurStave = 1;
        // The chords are laid out once, as drawing the page does.
        ObjectAtPoint(1, Point{-100, -100}, emMusic);
    }
};

FullPage& Page()
{
    static FullPage page;
    return page;
}

void BM_HitTestMiss(benchmark::State& state)
{
    FullPage& page = Page();
    // Between two systems, right of the music: nothing holds it.
    const Point p{1760, 40 + kSystemPitch * 11 - 40};
    for (auto _ : state) {
        ObjectHit hit = ObjectAtPoint(1, p, emMusic);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["objects"] = page.objects;
}
BENCHMARK(BM_HitTestMiss)->Unit(benchmark::kMicrosecond);

void BM_HitTestLastStave(benchmark::State& state)
{
    FullPage& page = Page();
    // The last bar line of the page's last stave.
    const TStave& last = Stave(NStaves);
    const TScoreObject* bar = nullptr;
    for (int i = last.nobj; i >= 1 && !bar; --i)
        if (last.objects[i].typ == otBarline)
            bar = &last.objects[i];
    const Point p{bar->x, bar->y};
    for (auto _ : state) {
        ObjectHit hit = ObjectAtPoint(1, p, emMusic);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["objects"] = page.objects;
}
BENCHMARK(BM_HitTestLastStave)->Unit(benchmark::kMicrosecond);

} // namespace
