// The system and page queries are the most-called walks of the program.
#include "model/groups.h"

#include <benchmark/benchmark.h>

// Times GetStaveGroup and firststaveonpage on a score of 2000 staves, moving to the next stave or
// page after each call so that the cost is averaged over the score.
static void BuildScore(Score& score, int staves, int perSystem, int systemsPerPage)
{
    for (int n = 1; n <= staves; ++n) {
        TStave& s = AllocateStave(score, n);
        s.join = (n % perSystem) != 0;
        // With 4 staves a system and 3 systems a page, stave 12 gets page 1 and stave 13 page 2.
        s.pagen = std::uint16_t((n - 1) / (perSystem * systemsPerPage) + 1);
    }
    score.NStaves = std::uint16_t(staves);
}

static void BM_GetStaveGroup(benchmark::State& state)
{
    Score score;
    BuildScore(score, 2000, 4, 3);
    int n = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetStaveGroup(score, n));
        n = n % 2000 + 1;
    }
}
BENCHMARK(BM_GetStaveGroup);

static void BM_FirstStaveOnPage(benchmark::State& state)
{
    Score score;
    BuildScore(score, 2000, 4, 3);
    std::uint16_t page = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(firststaveonpage(score, page));
        // Wraps from 166 to 1: 2000 staves at 12 a page leave 8 on page 167, which is not queried.
        page = std::uint16_t(page % 166 + 1);
    }
}
BENCHMARK(BM_FirstStaveOnPage);
