/*
 * Finds systems, groups and page limits by walking from a stave to its neighbours. A flag on stave
 * k joins it to stave k + 1, so a walk upwards tests the stave above and a walk downwards the
 * stave it stands on. Nothing is cached: results follow the flags and page numbers as they are at
 * the call. The page searches rely on page numbers that do not fall from one stave to the next.
 */
#include "model/groups.h"

#include "model/messages.h"

#include <utility>

namespace {

// The run of staves around n in which every stave but the last has the flag.
template <typename Flag>
StaveRange JoinedRun(const Score& score, int n, Flag flag)
{
    // An empty score turns any positive n into 0 and then 1, and gets the range 1..1 without a
    // stave being read.
    if (n > score.NStaves)
        n = score.NStaves;
    if (n == 0)
        n = 1;
    StaveRange range{std::uint16_t(n), std::uint16_t(n)};
    if (score.NStaves == 0)
        return range;
    // With the flag on staves 1 and 2 of four, n = 2 gives 1..3: stave 3 belongs to the run though
    // its own flag is clear.
    while (range.first > 1 && flag(score.Stave(range.first - 1)))
        --range.first;
    while (range.last < score.NStaves && flag(score.Stave(range.last)))
        ++range.last;
    return range;
}

} // namespace

StaveRange GetStaveGroup(const Score& score, int n)
{
    return JoinedRun(score, n, [](const TStave& s) { return s.join != 0; });
}

StaveRange GetBraceGroup(const Score& score, int n)
{
    return JoinedRun(score, n, [](const TStave& s) { return s.brace != 0; });
}

StaveRange GetBarlineGroup(const Score& score, int n)
{
    return JoinedRun(score, n, [](const TStave& s) { return s.bthru != 0; });
}

int StavesInSystem(const Score& score, int n)
{
    StaveRange r = GetStaveGroup(score, n);
    return r.last - r.first + 1;
}

std::uint16_t SystemTopOf(const Score& score, int n) { return GetStaveGroup(score, n).first; }
std::uint16_t SystemBottomOf(const Score& score, int n) { return GetStaveGroup(score, n).last; }

bool IsSystemTop(const Score& score, int n)
{
    return n <= 1 || !score.Stave(n - 1).join;
}

bool IsFirstStaveOfSystem(const Score& score, int n)
{
    return IsSystemTop(score, n);
}

bool IsGroupStart(const Score& score, int n, bool brace)
{
    // The top of a system starts a group whatever the flags above say, so groups cut here do not
    // cross into another system.
    if (IsSystemTop(score, n))
        return true;
    const TStave& above = score.Stave(n - 1);
    return brace ? !above.brace : !above.bthru;
}

StaveRange GetJoinedStaveRange(const Score& score, int n, bool bars, bool braces)
{
    if (!bars && !braces)
        return {std::uint16_t(n), std::uint16_t(n)};
    StaveRange system = GetStaveGroup(score, n);
    StaveRange range{std::uint16_t(n), std::uint16_t(n)};
    while (range.first > system.first && !IsGroupStart(score, range.first, braces))
        --range.first;
    // When both bars and braces are asked for, braces decides and the bar lines are ignored, as in
    // IsGroupStart.
    auto chosen = [braces](const TStave& s) { return braces ? s.brace != 0 : s.bthru != 0; };
    while (range.last < system.last && chosen(score.Stave(range.last)))
        ++range.last;
    return range;
}

bool IsPageTop(const Score& score, int n)
{
    return n <= 1 || score.Stave(n).pagen > score.Stave(n - 1).pagen;
}

bool IsPageBottom(const Score& score, int n)
{
    return n >= score.NStaves || score.Stave(n).pagen < score.Stave(n + 1).pagen;
}

std::uint16_t firststaveonpage(Score& score, std::uint16_t page)
{
    if (page == 0)
        return 0;
    // The page number of a lone stave is reset before the search; this write is why the score is
    // not const.
    if (score.NStaves == 1)
        score.Stave(1).pagen = 1;
    // A page without staves yields the first stave of a later page: with pages 1, 1, 3, page 2
    // gives stave 3. laststaveonpage gives 2 there, so the count comes to 0.
    for (int n = 1; n <= score.NStaves; ++n)
        if (score.Stave(n).pagen >= page)
            return std::uint16_t(n);
    ShowPlainMessage("Problem with firststaveonpage " + std::to_string(page));
    return 0;
}

std::uint16_t laststaveonpage(const Score& score, std::uint16_t page)
{
    if (page == 0)
        return 0;
    int n = 1;
    while (n < score.NStaves && score.Stave(n + 1).pagen <= page)
        ++n;
    return std::uint16_t(n);
}

int CountStavesOnPage(Score& score, std::uint16_t page)
{
    return laststaveonpage(score, page) - firststaveonpage(score, page) + 1;
}

void PageDataFromPrinter(Tpagedata& metrics, TPageRecord& page)
{
    metrics.SetLandscape(page.landscape != 0);
    page.width = metrics.Measure(0, 1);
    page.height = metrics.Measure(1, 1);
    page.topMargin = metrics.Measure(2, 1);
    page.bottomMargin = metrics.Measure(5, 1);
    page.rightMargin = metrics.Measure(4, 1);
    page.leftMargin = metrics.Measure(3, 1);
    page.gutter = 0;
    page.headerMargin = 0;
    page.footerMargin = 0;
    // The orientation is read back, so the record holds what the metrics report rather than what
    // was requested.
    page.landscape = metrics.IsLandscape() ? 1 : 0;
}
