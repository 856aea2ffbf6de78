/*
 * Works out how far up and down the pointer may go from the sy of the staves next to the edited
 * band. Each limit is set separately, so a band may be bounded on one side only.
 */
#include "window/working_area.h"

#include "layout/pagination.h"
#include "model/object_access.h"
#include "model/score.h"
#include "window/pointer_hits.h"

#include <algorithm>

int WorkingAreaLimits::Clamp(int y) const
{
    if (top)
        y = std::max(y, *top);
    // Applied last, so bottom wins if the two limits ever cross.
    if (bottom)
        y = std::min(y, *bottom);
    return y;
}

WorkingAreaLimits WorkingAreaFor(Score& score, EditSession& session, int first, int last, int userLevel, int mode)
{
    WorkingAreaLimits limits;
    if (userLevel >= 3 || IsHeaderFooterMode(mode) || first < 1 || last < 1)
        return limits;
    // The neighbours are taken as first - 1 and last + 1, which needs the staves in ascending
    // order.
    if (last < first)
        std::swap(first, last);
    if (!StaveExists(score, first) || !StaveExists(score, last))
        return limits;
    // Page 0 means not yet paginated, so the pages are read only after this.
    if (score.Stave(first).pagen == 0 || score.Stave(last).pagen == 0)
        PaginateActive(score, session);
    const std::uint16_t firstPage = score.Stave(first).pagen;
    const std::uint16_t lastPage = score.Stave(last).pagen;
    if (firstPage == 0 || lastPage == 0)
        return limits;
    // The neighbours bound the band only on the band's own page.
    if (StaveExists(score, first - 1) && score.Stave(first - 1).pagen == firstPage)
        limits.top = int(score.Stave(first - 1).sy);
    if (StaveExists(score, last + 1) && score.Stave(last + 1).pagen == lastPage)
        limits.bottom = int(score.Stave(last + 1).sy);
    return limits;
}
