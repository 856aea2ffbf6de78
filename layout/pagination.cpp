// How staves are put on pages, and why this way.
//
// Pagination never changes the distances the user set between staves and
// systems; it only decides where each page starts. To make that a single
// pass, the whole score is first stacked into one long column on page 1
// (staves already on one page keep their spacing, each later page hangs a
// small gap below the lower extent of the stave before it). The column is
// then cut greedily, system by system: a system whose lower extent still
// lies within one page length of the current page's opening stays on that
// page; any other system, or one after a page break, opens the next page,
// and that page's origin is its first stave's upper extent less the top gap.
// Moving each stave by its page's origin keeps every distance inside a page.
//
// Greedy filling is what a copyist does and is stable: adding a bar to the
// last system never moves systems on earlier pages. A system taller than a
// page is reported and still gets a page of its own rather than being laid
// over the systems above it. Strong repagination is the other choice: it
// replaces the user's gaps by one fixed gap between systems.

#include "layout/pagination.h"

#include "model/systems.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/messages.h"
#include "model/number_utils.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/stave_moves.h"
#include "model/stem_points.h"
#include "model/tidy.h"
#include "model/score_window.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Every stave's upper extent lies this far below the top of its page.
constexpr std::int32_t PageTopGap = 25;
// Gap between a stave and the lower extent of the one above when stacking
// staves of different pages.
constexpr std::int32_t StackGap = 10;
constexpr std::int32_t DefaultSystemGap = 30;

template <typename... Args>
std::string Format(const char* pattern, Args... args)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

StaveColumnEntry ColumnEntryOf(const TStave& s)
{
    return {s.sy, s.miny, s.maxy, s.pagen, s.join != 0, s.pagebreak != 0};
}

// Moves every stave of the column to its new y and page; a stave already
// there is not touched, so that a score that stays where it is is not read
// from memory again.
void MoveStavesTo(Score& score, const std::vector<StaveColumnEntry>& column, const std::vector<std::int32_t>& newY,
                  const std::vector<std::uint16_t>& page)
{
    for (int n = 1; n <= score.NStaves; ++n) {
        if (newY[n] == column[n].sy && page[n] == column[n].pagen)
            continue;
        MoveStaveBy(score, n, newY[n] - column[n].sy);
        score.Stave(n).pagen = page[n];
    }
}

// The stacked column: staves of one page keep their distances, each later
// page hangs StackGap below the lower extent of the stave before it.
std::vector<std::int32_t> StackedY(const std::vector<StaveColumnEntry>& staves)
{
    const int count = int(staves.size()) - 1;
    std::vector<std::int32_t> y(staves.size());
    if (count < 1)
        return y;
    y[1] = staves[1].sy;
    for (int n = 2; n <= count; ++n) {
        const StaveColumnEntry& above = staves[n - 1];
        const StaveColumnEntry& stave = staves[n];
        if (stave.pagen == above.pagen)
            y[n] = stave.sy + y[n - 1] - above.sy;
        else
            y[n] = y[n - 1] + (above.maxy - above.sy) + StackGap + (stave.sy - stave.miny);
    }
    return y;
}

} // namespace

std::vector<StaveColumnEntry> StaveColumn(const Score& score)
{
    std::vector<StaveColumnEntry> staves(score.NStaves + 1);
    for (int n = 1; n <= score.NStaves; ++n)
        staves[n] = ColumnEntryOf(score.Stave(n));
    return staves;
}

std::vector<StaveColumnEntry> StackedColumn(const std::vector<StaveColumnEntry>& staves)
{
    const std::vector<std::int32_t> y = StackedY(staves);
    std::vector<StaveColumnEntry> stacked = staves;
    for (std::size_t n = 1; n < stacked.size(); ++n) {
        const std::int32_t dy = y[n] - stacked[n].sy;
        stacked[n].sy += dy;
        stacked[n].miny += dy;
        stacked[n].maxy += dy;
        stacked[n].pagen = 1;
    }
    return stacked;
}

PagePlan PlanPages(const std::vector<StaveColumnEntry>& staves, std::int32_t pageLength)
{
    PagePlan plan;
    const int count = int(staves.size()) - 1;
    plan.y.assign(staves.size(), 0);
    plan.page.assign(staves.size(), 0);
    if (count < 1)
        return plan;
    // Stacking a score that already lies on page 1 leaves it as it is.
    const std::vector<std::int32_t> stacked = StackedY(staves);
    auto top = [&](int n) { return stacked[n] - (staves[n].sy - staves[n].miny); };
    auto bottom = [&](int n) { return stacked[n] + (staves[n].maxy - staves[n].sy); };

    std::vector<std::int32_t> origin(staves.size());
    for (int n = 1; n <= count; ++n)
        origin[n] = n == 1 ? 0 : top(n) - PageTopGap;

    std::uint16_t page = 1;
    int opening = 1;
    int system = 1;
    bool breakPending = false;
    for (int first = 1; first <= count;) {
        int last = first;
        while (last < count && staves[last].join)
            ++last;
        const bool fits = !breakPending && bottom(last) - origin[opening] <= pageLength;
        if (!fits) {
            if (bottom(last) - top(first) > pageLength)
                plan.tooTall.push_back({system, page});
            // The first system stays on page 1 whatever its size: there is
            // nothing above it to make room for. Every later system that
            // does not fit, too tall or not, opens a page of its own rather
            // than landing over the systems already placed.
            if (system > 1) {
                opening = first;
                ++page;
            }
        }
        for (int n = first; n <= last; ++n) {
            plan.y[n] = stacked[n] - origin[opening];
            plan.page[n] = page;
        }
        breakPending = staves[last].pagebreak;
        ++system;
        first = last + 1;
    }
    plan.pageCount = page;
    return plan;
}

void StackStavesOnOnePage(Score& score)
{
    if (score.NStaves == 0)
        return;
    for (int n = 1; n <= score.NStaves; ++n)
        ClearFarStemPoints(score, n);
    const std::vector<StaveColumnEntry> column = StaveColumn(score);
    MoveStavesTo(score, column, StackedY(column), std::vector<std::uint16_t>(score.NStaves + 1, 1));
}

bool LiesAsPaginated(const Score& score, std::int32_t pageLength)
{
    const std::vector<StaveColumnEntry> column = StaveColumn(score);
    const PagePlan plan = PlanPages(column, pageLength);
    for (std::size_t n = 1; n < column.size(); ++n)
        if (plan.y[n] != column[n].sy || plan.page[n] != column[n].pagen)
            return false;
    return true;
}

std::int32_t PaginateSystems(Score& score, EditSession& session, std::int32_t pageLength)
{
    if (score.NStaves == 0)
        return score.PageCount = 0;

    // One walk of each stave while it is in the cache: a long score is far
    // larger than the cache, and a second walk of every stave would read it
    // all from memory again. Clearing far stem points already recalculates
    // the extents of a stave it changes. What the rest of the run reads of
    // a stave (its column entry, a first stave's bar-line count for the
    // system list) is taken on the way, for the same reason.
    std::vector<StaveColumnEntry> column(std::size_t(score.NStaves) + 1);
    BarlineCounts barlines(std::size_t(score.NStaves) + 1, 0);
    for (int n = 1; n <= score.NStaves; ++n) {
        TStave& stave = score.Stave(n);
        if (ClearFarStemPoints(score, n) == 0)
            RecalcStaveExtents(score, stave);
        column[std::size_t(n)] = ColumnEntryOf(stave);
        if (n == 1 || !column[std::size_t(n) - 1].join)
            barlines[std::size_t(n)] = BarlinePositionCount(stave);
    }
    const PagePlan plan = PlanPages(column, pageLength);
    for (const auto& [system, page] : plan.tooTall)
        WarningBox(Format("Cannot fit system %d on page %d", system, page));
    MoveStavesTo(score, column, plan.y, plan.page);

    score.PageCount = plan.pageCount;
    UpdatePageCount(score, session, barlines);
    session.Window().GotoStave(session.CurStave, true);
    return score.PageCount;
}

std::int32_t PaginateSystems(Score& score, EditSession& session, EditTransaction& edit, std::int32_t pageLength)
{
    if (score.NStaves == 0)
        return score.PageCount = 0;
    edit.Save(UndoScope::WholeScore(score));
    edit.ChangedPage();
    return PaginateSystems(score, session, pageLength);
}

std::int32_t PaginateActive(Score& score, EditSession& session)
{
    EditTransaction edit(score, session, UndoScope::None());
    return PaginateSystems(score, session, edit, session.Window().PageImageHeight());
}

std::int32_t StrongRepaginate(Score& score, EditTransaction& edit, std::int32_t gap)
{
    if (score.NStaves <= 1)
        return 1;
    if (gap <= 0) {
        std::string text = std::to_string(DefaultSystemGap);
        if (!InputQuery("Strong Repaginate", "Please confirm gap between systems:", text))
            return 0;
        int value = 0;
        if (ParseWholeNumber(text, value)) {
            gap = value;
        } else {
            ErrorBox("Error in input. '30' assumed.");
            gap = DefaultSystemGap;
        }
    }

    edit.Save(UndoScope::AllStaves(score));
    edit.ChangedPage();
    StackStavesOnOnePage(score);

    const std::int32_t pageLength = edit.Window().PageImageHeight();
    std::uint16_t page = 1;
    int first = GetStaveGroup(score, 1).last + 1;
    std::int32_t bottom = score.Stave(first - 1).maxy;
    while (first <= score.NStaves) {
        const int last = GetStaveGroup(score, first).last;
        const std::int32_t height = score.Stave(last).maxy - score.Stave(first).miny;
        // An exact fit already counts as too long here. A page break after
        // the system before opens a new page, as pagination has it.
        if (bottom + gap + height >= pageLength || score.Stave(first - 1).pagebreak) {
            ++page;
            if (!PlaceSystemOnPage(score, first, last, page, pageLength, PageTopGap)) {
                if (first == last)
                    WarningBox(Format("System of %s %d is too large to fit on page %d.\n\nThe system hangs off the bottom.",
                                      edit.Window().Options().Terminology == 0 ? "Stave" : "Staff", first, int(page)));
                else
                    WarningBox(Format("System of staves %d-%d is too large to fit on page %d.\n\nThe system hangs off the bottom.",
                                      first, last, int(page)));
            }
        } else {
            PlaceSystemOnPage(score, first, last, page, pageLength, bottom + gap);
        }
        bottom = score.Stave(last).maxy;
        first = last + 1;
    }

    InformationBox("Page count is now " + std::to_string(page));
    score.PageCount = page;
    edit.Window().PagesChanged();
    return score.PageCount;
}
