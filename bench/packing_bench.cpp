// Packing runs after every edit and for every stave of a loaded score, so a
// full stave must pack in well under 50 microseconds.
#include "bench/music/bench_music.h"
#include "model/packing.h"
#include "model/primitives.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using bench_music::AddObject;

// A full stave of 251 objects in bars of a bar line, an accidental and eight
// quavers beamed in fours with a tie across each bar line, a slur of three
// curve points over each beam group and a two-piece text every other bar,
// as stave 1 of the score.
void BuildFullStave(Score& score, EditSession& session)
{
    TStave& s = AllocateStave(score, 1);
    s.sy = 200;
    s.minx = 0;
    s.maxx = 3000;
    s.lines = 5;
    score.NStaves = 1;
    int x = 20;
    int lastNote = 0;
    for (int bar = 0; s.nobj < MaxObjects; ++bar) {
        AddObject(s, otBarline, x);
        x += 10;
        if (s.nobj == MaxObjects)
            break;
        AddObject(s, otAccidental, x).accidental.ap = std::int8_t(bar % 5);
        for (int group = 0; group < 2 && s.nobj + 7 <= MaxObjects; ++group) {
            int prev = 0;
            int first = 0;
            for (int k = 0; k < 4; ++k) {
                TScoreObject& n = AddObject(s, otNote, x);
                n.note.d = durQuaver;
                n.note.p = std::int8_t((bar + k) % 7 - 3);
                const int i = s.nobj;
                if (prev) {
                    n.note.b_lf = std::uint8_t(prev);
                    s.objects[prev].note.b_rt = std::uint8_t(i);
                } else {
                    first = i;
                }
                prev = i;
                x += 9;
            }
            // The slur over the group.
            int pointPrev = 0;
            for (int k = 0; k < 3; ++k) {
                TScoreObject& c = AddObject(s, otCurve, s.objects[first].x + 12 * k);
                c.y = s.sy - 30;
                const int i = s.nobj;
                if (pointPrev) {
                    c.curve.c_lf = std::uint8_t(pointPrev);
                    s.objects[pointPrev].curve.c_rt = std::uint8_t(i);
                }
                pointPrev = i;
            }
            if (group == 0 && lastNote) {
                s.objects[lastNote].note.t_rt = std::uint8_t(first);
                s.objects[first].note.t_lf = std::uint8_t(lastNote);
            }
            lastNote = prev;
        }
        if (bar % 2 == 0 && s.nobj + 2 <= MaxObjects) {
            TScoreObject& head = AddObject(s, otPageText, x - 40);
            head.piece.text = "0123456789";
            head.y = s.sy + 40;
            TScoreObject& tail = AddObject(s, otPageText, 0);
            tail.piece.text = "la";
            tail.piece.tatt = 1u << tfContinuation;
            head.piece.link = std::uint8_t(s.nobj);
        }
        x += 4;
    }
    s.objects[lastNote].note.t_rt = CrossSystemTie;
    PackStave(score, session, 1, true);
}

struct Template {
    std::unique_ptr<TStave> stave = std::make_unique<TStave>();
};

// The full stave after an edit, before its refresh: a note appended at the
// end although it belongs in the middle, and an object deleted.
Template AfterEdit(Score& score, EditSession& session)
{
    BuildFullStave(score, session);
    TStave& s = *score.Staves[1];
    DeleteObject(score, 1, 60);
    PackStave(score, session, 1, true);
    TScoreObject& n = AddObject(s, otNote, s.objects[125].x + 1);
    n.note.d = durCrotchet;
    DeleteObject(score, 1, 100);
    Template t;
    std::memcpy(static_cast<void*>(t.stave.get()), &s, sizeof s);
    return t;
}

// The full stave with its objects in random slots (links renumbered), as a
// block paste or a converted file may leave it.
Template Shuffled(Score& score, EditSession& session)
{
    BuildFullStave(score, session);
    TStave& s = *score.Staves[1];
    std::vector<std::uint8_t> newOf(256);
    std::vector<int> order(s.nobj);
    for (int i = 0; i < s.nobj; ++i)
        order[i] = i + 1;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int k = 0; k < s.nobj; ++k)
        newOf[std::size_t(order[k])] = std::uint8_t(k + 1);
    newOf[255] = 255;
    Template t;
    std::memcpy(static_cast<void*>(t.stave.get()), &s, sizeof s);
    for (int i = 1; i <= s.nobj; ++i) {
        TScoreObject o = s.objects[i];
        if (o.typ == otNote) {
            o.note.b_lf = newOf[o.note.b_lf];
            o.note.b_rt = newOf[o.note.b_rt];
            o.note.t_lf = newOf[o.note.t_lf];
            o.note.t_rt = newOf[o.note.t_rt];
        } else if (o.typ == otCurve) {
            o.curve.c_lf = newOf[o.curve.c_lf];
            o.curve.c_rt = newOf[o.curve.c_rt];
        } else if (o.typ == otPageText) {
            o.piece.link = newOf[o.piece.link];
        }
        t.stave->objects[newOf[std::size_t(i)]] = o;
    }
    return t;
}

} // namespace

static void BM_PackStave_Packed(benchmark::State& state)
{
    Score score;
    EditSession session;
    BuildFullStave(score, session);
    if (score.Staves[1]->nobj != MaxObjects)
        state.SkipWithError("stave not full");
    for (auto _ : state) {
        PackStave(score, session, 1, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PackStave_Packed);

// Copying the stave record alone: the baseline of the two below.
static void BM_CopyStave(benchmark::State& state)
{
    Score score;
    EditSession session;
    Template t = AfterEdit(score, session);
    for (auto _ : state) {
        std::memcpy(static_cast<void*>(score.Staves[1].get()), t.stave.get(), sizeof(TStave));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyStave);

static void BM_PackStave_AfterEdit(benchmark::State& state)
{
    Score score;
    EditSession session;
    Template t = AfterEdit(score, session);
    for (auto _ : state) {
        std::memcpy(static_cast<void*>(score.Staves[1].get()), t.stave.get(), sizeof(TStave));
        PackStave(score, session, 1, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PackStave_AfterEdit);

static void BM_PackStave_Shuffled(benchmark::State& state)
{
    Score score;
    EditSession session;
    Template t = Shuffled(score, session);
    for (auto _ : state) {
        std::memcpy(static_cast<void*>(score.Staves[1].get()), t.stave.get(), sizeof(TStave));
        PackStave(score, session, 1, true);
        benchmark::ClobberMemory();
    }
    if (score.Staves[1]->nobj != MaxObjects)
        state.SkipWithError("objects lost");
}
BENCHMARK(BM_PackStave_Shuffled);

static void BM_StaveRefresh_Packed(benchmark::State& state)
{
    Score score;
    EditSession session;
    BuildFullStave(score, session);
    for (auto _ : state) {
        StaveRefresh(score, session, 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StaveRefresh_Packed);
