// A timing-only performance build of one system, as neatening asks for it:
// four staves of 200 objects (quavers with bar lines, crotchets with
// accidentals, two-note chords, two voices a unit apart), alone and as the
// middle system of a 1,000-stave score. The build copies the staves it
// touches, so its cost should not grow with the score around it.
#include "model/systems.h"
#include "model/score.h"
#include "playback/performance.h"
#include "playback/timed_events.h"

#include <benchmark/benchmark.h>


namespace {

constexpr int kStavesPerSystem = 4;
constexpr int kObjectsPerStave = 200;
constexpr int kBarWidth = 85;

TScoreObject& Append(TStave& st, TObjectType type, int x)
{
    TScoreObject& o = st.objects[++st.nobj];
    ClearObject(o);
    o.typ = type;
    o.x = std::int16_t(x);
    o.y = st.sy;
    return o;
}

TScoreObject& AddNote(TStave& st, int x, int p, int d, int stem)
{
    TScoreObject& o = Append(st, otNote, x);
    o.note.p = std::int8_t(p);
    o.note.d = std::uint8_t(d);
    o.note.s = std::uint8_t(stem);
    return o;
}

void AddAccidental(TStave& st, int x, int p)
{
    TScoreObject& o = Append(st, otAccidental, x);
    o.accidental.ap = std::int8_t(p);
    o.accidental.atyp = 1;
}

// One stave of the system; `role` is its place in the system.
void FillStave(TStave& st, int role)
{
    static const char* const names[] = {"Flute", "Oboe", "Violin", "Cello"};
    st.sname = names[role];
    Append(st, otClef, 20).clef.clef = role == 3 ? ckBass : ckTreble;
    Append(st, otKeysig, 40).keysig.ks = 2;
    TScoreObject& time = Append(st, otTimesig, 60);
    time.timesig.top = 4;
    time.timesig.bot = 4;
    for (int bar = 0; st.nobj < kObjectsPerStave; ++bar) {
        const int base = 100 + kBarWidth * bar;
        for (int k = 0; k < 4 && st.nobj < kObjectsPerStave; ++k) {
            const int x = base + 20 * k;
            const int p = (bar + k) % 7 - 3;
            switch (role) {
            case 0:
                AddNote(st, x, p, durQuaver, stemAuto);
                AddNote(st, x + 10, p + 1, durQuaver, stemAuto);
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
                Append(st, otBarline, base + 80);
            else
                AddAccidental(st, base + 70, 0);
        }
    }
}

// `staves` staves in systems of four, each a copy of the benchmark system.
void BuildScore(Score& score, int staves)
{
    for (int n = 1; n <= staves; ++n) {
        TStave& st = AllocateStave(score, n);
        const int role = (n - 1) % kStavesPerSystem;
        st.sy = 80 + 110 * ((n - 1) % 8);
        st.pagen = std::uint16_t((n - 1) / 8 + 1);
        st.join = role + 1 < kStavesPerSystem;
        st.lines = 5;
        st.minx = 10;
        st.maxx = 2000;
    }
    score.NStaves = std::uint16_t(staves);
    for (int n = 1; n <= staves; ++n)
        FillStave(score.Stave(n), (n - 1) % kStavesPerSystem);
    score.ScoreSettings.fullbarrest = durSemibreve;
    BuildSystemList(score);   // as pagination leaves it
}

void BM_TimingOneSystem(benchmark::State& state)
{
    const int staves = int(state.range(0));
    Score score;
    EditSession session;
    BuildScore(score, staves);
    // The middle system of the score.
    const int first = (staves / kStavesPerSystem / 2) * kStavesPerSystem + 1;
    const int last = first + kStavesPerSystem - 1;
    const PerformanceOptions options = PerformanceOptions::Neatening(first, last, 3);
    int rows = 0;
    for (auto _ : state) {
        if (!BuildPerformance(score, session, options))
            state.SkipWithError("the build failed");
        rows = PlayXtoTCount();
    }
    state.counters["rows"] = rows;
    state.counters["events"] = PlayEventCount();
}
BENCHMARK(BM_TimingOneSystem)->Arg(4)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
