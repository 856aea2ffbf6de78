// Neatening one system of 4 staves x 200 objects, 22 bars on a stave 6,000
// pixels long (quavers with bar lines, crotchets with accidentals, two-note chords, two voices a unit apart;
// clef, key and time), its timing build included; and the tidying routines
// over a 1,000-stave score of such systems with a few objects of no size,
// lines drawn leftwards and empty bars in each.
#include "bench/music/bench_music.h"
#include "layout/neaten.h"
#include "layout/system_tidy.h"
#include "model/frame.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/systems.h"
#include "model/tidy.h"
#include "playback/performance_timing.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kStavesPerSystem = 4;
constexpr int kObjectsPerStave = 200;
constexpr int kBarWidth = 250;

using bench_music::AddObject;

TScoreObject& AddNote(TStave& st, int x, int p, int d, int stem)
{
    TScoreObject& o = AddObject(st, otNote, x);
    o.note.p = std::int8_t(p);
    o.note.d = std::uint8_t(d);
    o.note.s = std::uint8_t(stem);
    o.note.dm = 0x0101;
    return o;
}

void AddAccidental(TStave& st, int x, int p)
{
    TScoreObject& o = AddObject(st, otAccidental, x);
    o.accidental.ap = std::int8_t(p);
    o.accidental.atyp = 1;
}

// One stave of a system; `role` is its place in the system. With untidy,
// every tenth bar of the lower staves is left empty and each stave gets a
// line of no size and a line drawn leftwards.
void FillStave(TStave& st, int role, bool untidy)
{
    AddObject(st, otClef, 20).clef.clef = role == 3 ? ckBass : ckTreble;
    AddObject(st, otKeysig, 40).keysig.ks = 2;
    TScoreObject& time = AddObject(st, otTimesig, 60);
    time.timesig.top = 4;
    time.timesig.bot = 4;
    if (untidy) {
        AddObject(st, otLine, 70);
        AddObject(st, otLine, 300).line.relx = -40;
    }
    for (int bar = 0; st.nobj < kObjectsPerStave; ++bar) {
        const int base = 100 + kBarWidth * bar;
        const bool empty = untidy && role > 0 && bar % 10 == 9;
        for (int k = 0; k < 4 && st.nobj < kObjectsPerStave && !empty; ++k) {
            const int x = base + 60 * k;
            const int p = (bar + k) % 7 - 3;
            switch (role) {
            case 0:
                AddNote(st, x, p, durQuaver, stemUp);
                AddNote(st, x + 30, p + 1, durQuaver, stemUp);
                break;
            case 1:
                AddAccidental(st, x - 4, p);
                AddNote(st, x, p, durCrotchet, stemUp);
                break;
            case 2:
                AddNote(st, x, p, durCrotchet, stemDown);
                AddNote(st, x, p - 2, durCrotchet, stemDown);
                break;
            default:
                AddNote(st, x + 1, p + 2, durCrotchet, stemUp);
                AddNote(st, x, p - 3, durCrotchet, stemDown);
                break;
            }
        }
        if (st.nobj < kObjectsPerStave) {
            if (role == 0)
                AddObject(st, otBarline, base + 240);
            else
                AddAccidental(st, base + 225, 0);
        }
    }
}

// `staves` staves in systems of four, built into `score`, emptied first,
// with `session` put back to its start.
void BuildScore(Score& score, EditSession& session, int staves, bool untidy)
{
    ResetScore(score);
    ResetSession(session);
    for (int n = 1; n <= staves; ++n) {
        TStave& st = AllocateStave(score, n);
        const int role = (n - 1) % kStavesPerSystem;
        st.sy = 80 + 110 * ((n - 1) % 8);
        st.pagen = std::uint16_t((n - 1) / 8 + 1);
        st.join = role + 1 < kStavesPerSystem;
        st.lines = 5;
        st.minx = 10;
        st.maxx = 6000;
    }
    score.NStaves = std::uint16_t(staves);
    for (int n = 1; n <= staves; ++n)
        FillStave(score.Stave(n), (n - 1) % kStavesPerSystem, untidy);
    score.ScoreSettings.fullbarrest = durSemibreve;
    score.ScoreSettings.neaten1 = 1;
    for (int n = 1; n <= staves; ++n)
        StaveRefresh(score, session, n);
    BuildSystemList(score);
}

void BM_NeatenOneSystem(benchmark::State& state)
{
    Score score;
    EditSession session;
    BuildScore(score, session, kStavesPerSystem, false);
    std::vector<TStave> before;
    for (int n = 1; n <= kStavesPerSystem; ++n)
        before.push_back(score.Stave(n));
    const PerformanceTiming times;
    int neatened = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int n = 1; n <= kStavesPerSystem; ++n)
            score.Stave(n) = before[std::size_t(n - 1)];
        state.ResumeTiming();
        neatened += NeatenSystem(score, session, times, 1, 3, 0.5) == NeatenResult::Neatened;
    }
    if (neatened == 0)
        state.SkipWithError("nothing was neatened");
}
BENCHMARK(BM_NeatenOneSystem)->Unit(benchmark::kMillisecond);

void BM_TidyLargeScore(benchmark::State& state)
{
    const int staves = 1000;
    Score score;
    EditSession session;
    const PerformanceTiming times;
    const FrameSettings settings;
    int work = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BuildScore(score, session, staves, true);
        state.ResumeTiming();
        int removed = 0;
        work += RemoveZeroSizeObjects(score, session, 1, staves);
        work += NormaliseLines(score, session, 1, staves);
        work += FillEmptyBarsWithRests(score, session, times, 1, staves, removed);
        work += AlignSystemStarts(score, session, 1, staves, settings.LineLengthSetting);
    }
    state.counters["changes"] = double(work) / double(state.iterations());
}
BENCHMARK(BM_TidyLargeScore)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
