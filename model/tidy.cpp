#include "model/tidy.h"

#include "model/blocks.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/object_kinds.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/stave_moves.h"
#include "model/utilities.h"

#include <algorithm>
#include <cstdlib>

namespace {

int CountOf(const TStave& st)
{
    return std::min<int>(st.nobj, MaxObjects);
}

std::int16_t ClampX(long long x)
{
    return std::int16_t(std::clamp<long long>(x, INT16_MIN, INT16_MAX));
}

} // namespace

bool ObjectIsKept(int s, int i)
{
    const TScoreObject& o = Stave(s).objects[i];
    const TObjectKind& kind = ObjectKind(o.typ);
    const bool keep = o.x >= -100 && (!kind.keptByPacking || kind.keptByPacking(Stave(s), o));
    if (!keep && kind.dropLinks)
        kind.dropLinks(s, i);
    return keep;
}

int RemoveZeroSizeObjects(int first, int last)
{
    int removed = 0;
    for (int s = std::max(first, 1); s <= std::min<int>(last, NStaves); ++s) {
        if (!Staves[s])
            continue;
        int here = 0;
        for (int i = 1; i <= CountOf(Stave(s)); ++i) {
            const TScoreObject& o = Stave(s).objects[i];
            const TObjectKind& kind = ObjectKind(o.typ);
            if (kind.hasNoSize && kind.hasNoSize(o)) {
                DeleteObject(s, i);
                ++here;
            }
        }
        if (here) {
            StaveRefresh(s);
            removed += here;
        }
    }
    return removed;
}

int NormaliseLines(int first, int last)
{
    int turned = 0;
    for (int s = std::max(first, 1); s <= std::min<int>(last, NStaves); ++s) {
        if (!Staves[s])
            continue;
        int here = 0;
        TStave& st = Stave(s);
        for (int i = 1; i <= CountOf(st); ++i) {
            TScoreObject& o = st.objects[i];
            if (o.typ != otLine || o.line.relx >= 0)
                continue;
            o.x = ClampX(o.x + o.line.relx);
            o.line.relx = std::int16_t(-o.line.relx);
            ++here;
        }
        if (here) {
            StaveRefresh(s);
            turned += here;
        }
    }
    return turned;
}

void OpenGapInStave(int stave, int a, int b)
{
    TStave& st = Stave(stave);
    const long long r = st.maxx;
    if (a == r)
        return;
    for (int i = 1; i <= CountOf(st); ++i) {
        TScoreObject& o = st.objects[i];
        if (o.x < a || IsImmobileText(o))
            continue;
        o.x = ClampX(r - RoundHalfEven(double(r - b) / double(r - a) * double(r - o.x)));
    }
}

int ClearStaveStartArea(int stave)
{
    TStave& st = Stave(stave);
    const int b = StavesMusicStart(GetStaveGroup(stave).first, GetStaveGroup(stave).last);
    int moved = 0;
    // Objects are in x order, so the area ends at the first object that
    // stood right of the music start.
    for (int i = 1; i <= CountOf(st); ++i) {
        TScoreObject& o = st.objects[i];
        if (o.x > b)
            break;
        if (o.x <= st.minx)
            continue;
        const bool movable = o.typ == otLine || o.typ == otCurve || o.typ == otSymbolRow || o.typ == otHairpin
                             || o.typ == otDrawobject || o.typ == otTempo
                             || (o.typ == otFulltext && !((o.fulltext.fatt >> tfContinuation) & 1));
        if (movable) {
            o.x = ClampX(b + 1);
            ++moved;
        }
    }
    for (int i = 1; i <= CountOf(st); ++i) {
        TScoreObject& o = st.objects[i];
        int length = 0;
        if (o.typ == otLine)
            length = o.line.relx;
        else if (o.typ == otHairpin)
            length = o.hairpin.hwid;
        else
            continue;
        if (o.x + length > b)
            continue;
        const std::int16_t x = ClampX(std::min<long long>((long long)b - length, st.maxx));
        if (x != o.x) {
            o.x = x;
            ++moved;
        }
    }
    return moved;
}

bool PlaceSystemOnPage(int first, int last, std::uint16_t page, std::int32_t limit, std::int32_t top)
{
    const std::int32_t dy = top - Stave(first).miny;
    for (int n = first; n <= last; ++n) {
        Stave(n).pagen = page;
        MoveStaveBy(n, dy);
    }
    return Stave(last).maxy <= limit;
}
