// The system and page queries are the most-called walks of the program.
#include "model/groups.h"

#include <benchmark/benchmark.h>

static void BuildScore(int staves, int perSystem, int systemsPerPage)
{
    ResetScore();
    for (int n = 1; n <= staves; ++n) {
        TStave& s = AllocateStave(TheScore, n);
        s.join = (n % perSystem) != 0;
        s.pagen = std::uint16_t((n - 1) / (perSystem * systemsPerPage) + 1);
    }
    TheScore.NStaves = std::uint16_t(staves);
}

static void BM_GetStaveGroup(benchmark::State& state)
{
    BuildScore(2000, 4, 3);
    int n = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetStaveGroup(TheScore, n));
        n = n % 2000 + 1;
    }
    ResetScore();
}
BENCHMARK(BM_GetStaveGroup);

static void BM_FirstStaveOnPage(benchmark::State& state)
{
    BuildScore(2000, 4, 3);
    std::uint16_t page = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(firststaveonpage(TheScore, page));
        page = std::uint16_t(page % 166 + 1);
    }
    ResetScore();
}
BENCHMARK(BM_FirstStaveOnPage);
