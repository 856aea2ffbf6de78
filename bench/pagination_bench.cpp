// Pagination of a long score: every stave's extents are recomputed from its
// objects (glyph boxes, text heights, curves), the column is restacked and
// cut into pages. Text heights come from a metrics object that caches what
// it has measured, as a canvas-backed one does.
#include "bench/music/bench_music.h"
#include "layout/pagination.h"

#include "model/score.h"
#include "model/services.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int BenchStaves = 10000;
constexpr int StavesPerSystem = 4;
constexpr int PageLength = 1400;

class CachedTextMetrics : public TextMetrics {
public:
    int TextWidth(const TFont& font, std::string_view text) const override
    {
        return Lookup(widths_, font, text, [&] { return int(text.size()) * font.size * 6 / 10; });
    }
    int TextHeight(const TFont& font, std::string_view text) const override
    {
        return Lookup(heights_, font, text, [&] { return font.size * 4 / 3 + int(text.empty()); });
    }

private:
    using Cache = std::unordered_map<std::string, int>;

    template <typename Measure>
    int Lookup(Cache& cache, const TFont& font, std::string_view text, Measure measure) const
    {
        key_.assign(font.name);
        key_ += char(font.size);
        key_ += char(font.style);
        key_.append(text);
        auto found = cache.find(key_);
        if (found != cache.end())
            return found->second;
        return cache.emplace(key_, measure()).first->second;
    }

    mutable Cache widths_;
    mutable Cache heights_;
    mutable std::string key_;
};

// The extent of a curve chain: its points, widened by the bow of the curve.
class ChainCurveExtents : public CurveExtents {
public:
    void WidenByCurve(const TStave& stave, int firstPoint, std::int32_t& miny, std::int32_t& maxy) const override
    {
        int guard = 0;
        for (int i = firstPoint; i > 0 && i <= MaxObjects && guard++ < MaxObjects; i = stave.objects[i].curve.c_rt) {
            const TScoreObject& point = stave.objects[i];
            miny = std::min(miny, point.y - 12);
            maxy = std::max(maxy, point.y + 12);
        }
    }
};

using bench_music::AddObject;

// About 200 objects a stave: clef and signatures, notes in beamed pairs
// with cached stem points, accidentals, bar lines, dynamics, hairpins,
// lines, curves and text pieces of several fonts.
void FillStave(TStave& stave, int n)
{
    const int sy = stave.sy;
    AddObject(stave, otClef, 20, sy).sy = 1;
    AddObject(stave, otKeysig, 45, sy).keysig.ks = std::int8_t(n % 7 - 3);
    AddObject(stave, otTimesig, 70, sy);
    for (int k = 0; k < 120; ++k) {
        const int x = 90 + k * 5;
        TScoreObject& note = AddObject(stave, otNote, x, sy);
        note.note.d = std::uint8_t(3 + k % 3);
        note.note.p = std::int8_t(k % 13 - 6);
        note.note.s = std::uint8_t(k % 2);
        note.note.stemStart = {x + 6, sy};
        note.note.stemEnd = {x + 6, sy - 28};
        if (k % 2 == 0 && note.note.d >= 4) {
            note.note.b_rt = std::uint8_t(stave.nobj + 1);
        } else if (k % 2 == 1) {
            TScoreObject& previous = stave.objects[stave.nobj - 1];
            if (previous.typ == otNote && previous.note.b_rt == stave.nobj)
                note.note.b_lf = std::uint8_t(stave.nobj - 1);
        }
    }
    for (int k = 0; k < 10; ++k) {
        TScoreObject& acc = AddObject(stave, otAccidental, 95 + k * 50, sy);
        acc.accidental.ap = std::int8_t(k % 9 - 4);
        acc.accidental.atyp = 1;
        acc.sy = 30;
    }
    for (int k = 0; k < 20; ++k)
        AddObject(stave, otBarline, 120 + k * 30, sy);
    for (int k = 0; k < 6; ++k)
        AddObject(stave, otDynamic, 100 + k * 90, sy + 40).sy = 90;
    for (int k = 0; k < 4; ++k) {
        TScoreObject& hairpin = AddObject(stave, otHairpin, 130 + k * 120, sy + 45);
        hairpin.hairpin.hwid = 60;
        hairpin.hairpin.high = 8;
        hairpin.hairpin.deep = 1;
    }
    for (int k = 0; k < 4; ++k) {
        TScoreObject& line = AddObject(stave, otLine, 150 + k * 110, sy - 50);
        line.line.relx = 80;
        line.line.leg = 8;
        line.line.legdir = 1;
    }
    for (int k = 0; k < 6; ++k) {   // three chains of four points
        if (k % 2)
            continue;
        const int first = stave.nobj + 1;
        for (int p = 0; p < 4; ++p) {
            TScoreObject& point = AddObject(stave, otCurve, 100 + k * 80 + p * 15, sy - 30 - (p == 1 || p == 2) * 10);
            point.curve.c_lf = std::uint8_t(p == 0 ? 0 : first + p - 1);
            point.curve.c_rt = std::uint8_t(p == 3 ? 0 : first + p + 1);
            point.curve.cdep = 1;
        }
    }
    for (int k = 0; k < 12; ++k) {   // lyrics
        TScoreObject& text = AddObject(stave, otPageText, 100 + k * 50, sy + 60);
        text.piece.font = std::uint8_t(1 + k % 3);
        text.piece.text = "la-la";
    }
    for (int k = 0; k < 4; ++k) {
        TScoreObject& text = AddObject(stave, otFulltext, 110 + k * 150, sy - 70);
        text.fulltext.ffnt = std::uint8_t(2 + k % 2);
        text.fulltext.fstr = "poco a poco cresc.";
    }
    AddObject(stave, otTempo, 100, sy - 80).tempo.tbpm = 96;
    for (int k = 0; k < 6; ++k)
        AddObject(stave, otText, 300 + k * 40, sy - 60).piece.text = "rit.";
}

void BuildScore(Score& score, EditSession& session, int staves)
{
    score.FontTable[1] = {"Courier New", 12, fsBold, 1};
    score.FontTable[2] = {"Times New Roman", 11, fsItalic, 1};
    score.FontTable[3] = {"Arial", 9, 0, 1};
    int y = 100;
    for (int n = 1; n <= staves; ++n) {
        TStave& stave = AllocateStave(score, n);
        stave.sy = y;
        stave.minx = 10;
        stave.maxx = 760;
        stave.lines = 5;
        stave.pagen = 1;
        stave.join = n % StavesPerSystem != 0;
        FillStave(stave, n);
        y += stave.join ? 110 : 180;
    }
    score.NStaves = staves;
    session.CurStave = 1;
}

// Pushes the score out of the core's own caches, as an edit, a repaint or
// another program does between two paginations: each timed run then reads
// the score from the shared cache whatever its size, instead of a small
// score finding itself still in the core's cache from the run before.
class CacheSweep {
public:
    void Sweep()
    {
        char sum = 0;
        for (std::size_t i = 0; i < bytes_.size(); i += 64)
            sum = char(sum + bytes_[i]);
        benchmark::DoNotOptimize(sum);
    }

private:
    std::vector<char> bytes_ = std::vector<char>(std::size_t(16) << 20, 1);
};

void Paginate(benchmark::State& state, int staves, CacheSweep* sweep = nullptr)
{
    CachedTextMetrics metrics;
    ChainCurveExtents curves;
    SetTextMetrics(&metrics);
    SetCurveExtents(&curves);
    Score score;
    EditSession session;
    BuildScore(score, session, staves);
    std::int64_t objects = 0;
    for (int n = 1; n <= score.NStaves; ++n)
        objects += score.Stave(n).nobj;

    // Paginated once beforehand, so that every timed run starts from the
    // same state, as a repagination after an edit does: the staves already
    // lie on their pages. The first run would otherwise also move every
    // stave off the one long column the score was built as.
    std::int32_t pages = PaginateSystems(score, session, PageLength);
    for (auto _ : state) {
        if (sweep) {
            state.PauseTiming();
            sweep->Sweep();
            state.ResumeTiming();
        }
        pages = PaginateSystems(score, session, PageLength);
        benchmark::DoNotOptimize(pages);
    }
    state.counters["staves"] = score.NStaves;
    state.counters["objects"] = double(objects);
    state.counters["pages"] = pages;

    SetTextMetrics(nullptr);
    SetCurveExtents(nullptr);
}

void BM_PaginateLongScore(benchmark::State& state)
{
    Paginate(state, BenchStaves);
}
BENCHMARK(BM_PaginateLongScore)->Unit(benchmark::kMillisecond);

// The time a stave should not grow with the length of the score.
void BM_PaginateStaves(benchmark::State& state)
{
    Paginate(state, int(state.range(0)));
    state.counters["per_stave_us"] = benchmark::Counter(double(state.range(0)) * 1e-6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaginateStaves)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same, each run starting with the score out of the core's caches.
void BM_PaginateStavesFromSharedCache(benchmark::State& state)
{
    CacheSweep sweep;
    Paginate(state, int(state.range(0)), &sweep);
    state.counters["per_stave_us"] = benchmark::Counter(double(state.range(0)) * 1e-6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaginateStavesFromSharedCache)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
