#pragma once

// The dense page the drawing, hit-testing and placing benchmarks share: an
// A4 page of 12 systems of 4 staves at a stave size of 0.13 inch, so that
// the 48 staves fit it, each stave opening with clef, key and time and
// filled with bars of crotchets, quavers, three-note chords and rests.

#include "model/program_settings.h"
#include "model/score.h"
#include "tests/gui/small_score.h"
#include "render/gui/page_image.h"
#include "render/gui/canvas.h"
#include "render/gui/surface.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

namespace dense_page {

constexpr int kSystems = 12;
constexpr int kStavesPerSystem = 4;
constexpr double kStaveSize = 0.13;
constexpr int kSystemPitch = 200;
constexpr int kStavePitch = 44;
constexpr int kBarWidth = 86;

inline int BarX(int bar) { return 130 + kBarWidth * bar; }
// Each bar and each stave of a system starts at another pitch.
inline int BarPitch(int bar, int role) { return (bar + role) % 7 - 3; }

// Clef (bass on a system's fourth stave, `role` 3), key and 4/4 time on
// stave n of `score`.
inline void AddStaveStart(Score& score, int n, int role)
{
    small_score::Append(score, n, otClef, 26).clef.clef = role == 3 ? ckBass : ckTreble;
    small_score::Append(score, n, otKeysig, 56).keysig.ks = std::int8_t(role - 2);
    TScoreObject& time = small_score::Append(score, n, otTimesig, 90);
    time.timesig.top = 4;
    time.timesig.bot = 4;
}

// A bar's notes from x: a crotchet, two quavers, a three-note chord and a
// quaver rest. Returns the crotchet's index.
inline int AddBarNotes(Score& score, int n, int x, int p)
{
    using small_score::AddNote;
    AddNote(score, n, x, p, durCrotchet);
    const int crotchet = score.Stave(n).nobj;
    AddNote(score, n, x + 20, p + 2, durQuaver);
    AddNote(score, n, x + 32, p + 1, durQuaver);
    for (int k : {-2, 0, 2})
        AddNote(score, n, x + 46, p + k, durCrotchet);
    AddNote(score, n, x + 64, 0, durQuaver);
    score.Stave(n).objects[score.Stave(n).nobj].note.rest = 1;
    return crotchet;
}

// Whole bars (an accidental, the bar's notes, one more quaver and a bar
// line) until the stave holds at least `objects` - 10 objects; with
// staccato the bars' crotchets carry a staccato dot.
inline void AddFullBars(Score& score, int n, int role, int objects, bool staccato)
{
    TStave& st = score.Stave(n);
    for (int bar = 0; st.nobj < objects - 10; ++bar) {
        const int x = BarX(bar);
        const int p = BarPitch(bar, role);
        TScoreObject& acc = small_score::Append(score, n, otAccidental, x - 10);
        acc.accidental.ap = std::int8_t(p);
        acc.accidental.atyp = std::int8_t(bar % 3 - 1);
        acc.y = st.sy - p * 4;
        const int crotchet = AddBarNotes(score, n, x, p);
        if (staccato)
            st.objects[crotchet].note.stac = 1;
        small_score::AddNote(score, n, x + 74, p + 3, durQuaver);
        small_score::Append(score, n, otBarline, x + 84);
    }
}

// Lays the page's staves out in `score` on page 1 of an A4 page at
// kStaveSize: fill(n, role) fills each stave once it is counted in NStaves
// (role: its place in its system, 0-3).
template <typename Fill>
void BuildDensePage(Score& score, Fill fill)
{
    score.PageLayout = small_score::A4Page();
    score.StaveSize = kStaveSize;
    int n = 0;
    for (int sys = 0; sys < kSystems; ++sys) {
        for (int k = 0; k < kStavesPerSystem; ++k) {
            TStave& s = AllocateStave(score, ++n);
            s.sy = 40 + kSystemPitch * sys + kStavePitch * k;
            s.minx = 20;
            s.maxx = 1770;
            s.pagen = 1;
            s.lines = 5;
            s.join = k + 1 < kStavesPerSystem ? 1 : 0;
            score.NStaves = std::uint16_t(n);
            fill(n, k);
        }
    }
    score.PageCount = 1;
}

// A benchmark that draws needs the page image, which may fail to allocate.
inline bool PageImageMissing(benchmark::State& state, TPageImage& image)
{
    if (!image.PageBitmap().isNull())
        return false;
    state.SkipWithError("no page image");
    return true;
}

// Print drawing (with the window printing meanwhile, PrintingPage) onto the window's one-bit print image at three times
// the page image, made afresh, with the record of the glyphs copied as a
// print run keeps it.
inline DrawSurface StartPrintDrawing(TPageImage& image)
{
    QImage& target = image.PrintImage();
    target = OneBitPrintImage(3 * image.PageBitmap().width(), 3 * image.PageBitmap().height());
    return DrawSurface::Print(image.Settings(), &target, 0, 0, true, &image.PlacedPrintGlyphs());
}

// A page drawn into the print image clears it to white (its top row is
// margin) and inks it; an image left as it was made, or still blank, means
// the drawing went somewhere else.
inline void FailIfNotDrawn(benchmark::State& state, const QImage& image)
{
    QImage white = image.copy();
    ClearToWhite(white);
    const bool cleared = std::memcmp(image.constScanLine(0), white.constScanLine(0), std::size_t(image.bytesPerLine())) == 0;
    if (!cleared || image == white)
        state.SkipWithError("the page was not drawn into the print image");
}

} // namespace dense_page
