#include "window/pointer_hits.h"

#include "model/horizontal_measures.h"
#include "model/fonts.h"
#include "model/groups.h"
#include "model/hit_tests.h"
#include "model/lookups.h"
#include "model/object_queries.h"
#include "model/score.h"
#include "model/signature_widths.h"
#include "model/symbols.h"
#include "model/text_objects.h"

#include <algorithm>
#include <array>

std::uint8_t GrabbedPart = gpObject;

namespace pointer_hits_detail {

bool IsSmallStave(const Score& score, int stave) { return score.Stave(stave).size != 0; }

// A cheap test before a text is measured: its box starts at (x, y), so a
// point above or left of that misses it (the melisma handle reaches 5
// further).
bool TextCannotHold(const TScoreObject& o, const Point& p) { return p.x < o.x - 5 || p.y < o.y - 5; }

// The page's stave range; false when the page holds no stave.
bool PageStaves(Score& score, int page, int& first, int& last)
{
    if (score.NStaves == 0 || page < 1 || !score.Staves[score.NStaves] || score.Stave(score.NStaves).pagen < page)
        return false;
    first = firststaveonpage(score, std::uint16_t(page));
    last = laststaveonpage(score, std::uint16_t(page));
    return first >= 1;
}

} // namespace pointer_hits_detail

bool PtInRect(const Rect& rect, const Point& point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

bool PointOnStave(const Score& score, int stave, const Point& point)
{
    if (stave < 1 || stave > score.NStaves || !score.Staves[stave])
        return false;
    const TStave& s = score.Stave(stave);
    const int h = s.size == 0 ? 16 : 10;
    return PtInRect(Rect{s.minx, s.sy - h, s.maxx, s.sy + h}, point);
}

int StaveAtPoint(Score& score, int page, const Point& point)
{
    int first = 0;
    int last = 0;
    if (!pointer_hits_detail::PageStaves(score, page, first, last))
        return -1;
    for (int n = first; n <= last; ++n)
        if (PointOnStave(score, n, point))
            return n;
    return -1;
}


ObjectHitRects HitRectsOf(Score& score, int stave, int index, int mode)
{
    ObjectHitRects r;
    if (stave < 0 || stave > score.NStaves || !score.Staves[stave] || index < 1 || index > score.Stave(stave).nobj)
        return r;
    TScoreObject& o = score.Stave(stave).objects[index];
    if (const auto hitRects = ObjectKind(o.typ).hitRects)
        hitRects(score, stave, index, o, mode, r);
    if (r.hasFirst)
        NormaliseRect(r.first);
    if (r.hasSecond)
        NormaliseRect(r.second);
    return r;
}

namespace pointer_hits_detail {

// The staves searched: the normal staves of the page; in header and footer
// modes the page-level stave that holds their texts comes first.
template <typename Visit>
bool ForEachSearchedStave(Score& score, int page, int mode, Visit visit)
{
    if (IsHeaderFooterMode(mode) && score.Staves[0] && visit(0))
        return true;
    int first = 0;
    int last = 0;
    if (!PageStaves(score, page, first, last))
        return false;
    for (int n = first; n <= last; ++n)
        if (score.Staves[n] && !IsSmallStave(score, n) && visit(n))
            return true;
    return false;
}

} // namespace pointer_hits_detail

ObjectHit ObjectAtPoint(Score& score, int page, const Point& point, int mode)
{
    using namespace pointer_hits_detail;
    ObjectHit hit;
    auto take = [&hit](int stave, int object, std::uint8_t part) {
        hit.found = true;
        hit.stave = stave;
        hit.object = object;
        hit.part = part;
        return true;
    };
    // First pass: the bodies (and a text's melisma handle).
    ForEachSearchedStave(score, page, mode, [&](int n) {
        const TStave& s = score.Stave(n);
        for (int i = 1; i <= s.nobj; ++i) {
            const TScoreObject& o = s.objects[i];
            if (o.typ == otNothing || (IsTextPieceType(o.typ) && TextCannotHold(o, point)))
                continue;
            const ObjectHitRects r = HitRectsOf(score, n, i, mode);
            if (r.hasFirst && PtInRect(r.first, point))
                return take(n, i, gpObject);
            if (r.hasSecond && PtInRect(r.second, point))
                return take(n, i, gpEnd);
        }
        return false;
    });
    if (hit.found)
        return hit;
    // Then the handles, pass by pass: line ends and hairpin jaw ends before
    // line middles. The passes visit every object of the page: the types
    // without handles are known first.
    std::array<bool, 256> hasHandles{};
    for (int type = 0; type < ObjectTypeCount; ++type)
        hasHandles[std::size_t(type)] = !ObjectKind(type).handles.empty();
    for (const int pass : {2, 3}) {
        ForEachSearchedStave(score, page, mode, [&](int n) {
            const TStave& s = score.Stave(n);
            for (int i = 1; i <= s.nobj; ++i) {
                const TScoreObject& o = s.objects[i];
                if (!hasHandles[o.typ])
                    continue;
                const TObjectKind& kind = ObjectKind(o.typ);
                for (const TKindHandle& handle : kind.handles) {
                    Point at;
                    if (handle.pass == pass && kind.handlePoint(o, handle.part, at)
                        && PtInRect(SquareAround(at.x, at.y, 5), point))
                        return take(n, i, handle.part);
                }
            }
            return false;
        });
        if (hit.found)
            return hit;
    }
    return hit;
}
