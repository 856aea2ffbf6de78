#include "model/tidy.h"

#include "model/blocks.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/object_kinds.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/stave_moves.h"
#include "model/text_objects.h"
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

// The first and last staves of first..last that exist in the score.
int RangeStart(int first) { return std::max(first, 1); }
int RangeEnd(int last) { return std::min<int>(last, NStaves); }

// y of the stave's top and bottom lines: its middle line for a stave of
// one line or none, the lines' own positions otherwise (a stave of an even
// number of lines has its middle line just above its centre).
int TopLineY(int stave)
{
    const TStave& st = Stave(stave);
    return st.sy - StaveGap(stave) * ((int(st.lines) - 1) / 2);
}
int BottomLineY(int stave)
{
    const TStave& st = Stave(stave);
    return st.sy + StaveGap(stave) * (st.lines / 2);
}

bool CanLieOutside(const TScoreObject& o)
{
    return o.typ == otSymbolRow || ObjectKind(o.typ).staveText;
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

int FindSystemWithoutBarlines(int first, int last)
{
    for (int s = RangeStart(first); s <= RangeEnd(last); ++s) {
        if (!Staves[s] || !IsSystemTop(s))
            continue;
        const TStave& st = Stave(s);
        bool hasBarline = false;
        for (int i = 1; i <= CountOf(st) && !hasBarline; ++i)
            hasBarline = st.objects[i].typ == otBarline;
        if (!hasBarline)
            return s;
    }
    return 0;
}

bool RangeHasObjects(int first, int last)
{
    for (int s = RangeStart(first); s <= RangeEnd(last); ++s)
        if (Staves[s] && Stave(s).nobj > 0)
            return true;
    return false;
}

bool RangeHasWhiteDrawObject(int first, int last)
{
    for (int s = RangeStart(first); s <= RangeEnd(last); ++s) {
        if (!Staves[s])
            continue;
        const TStave& st = Stave(s);
        for (int i = 1; i <= CountOf(st); ++i)
            if (st.objects[i].typ == otDrawobject && st.objects[i].draw.dwhite)
                return true;
    }
    return false;
}

int ReplicatedTextRightEdge(int stave)
{
    if (stave < 1 || stave > NStaves)
        return 0;
    const StaveRange system = GetStaveGroup(stave);
    int right = 0;
    for (int s = system.first; s <= system.last; ++s) {
        if (!Staves[s])
            continue;
        for (int i = 1; i <= CountOf(Stave(s)); ++i) {
            const TScoreObject& o = Stave(s).objects[i];
            if (IsTextPieceType(o.typ) && o.has(oaReplicate))
                right = std::max(right, ObjectRightEdge(s, i, false));
        }
    }
    return right;
}

int FirstStaveWithImmobileText(int first, int last)
{
    for (int s = RangeStart(first); s <= RangeEnd(last); ++s) {
        if (!Staves[s])
            continue;
        for (int i = 1; i <= CountOf(Stave(s)); ++i)
            if (IsImmobileText(Stave(s).objects[i]))
                return s;
    }
    return -1;
}

int MaxStaveRightEnd(int first, int last)
{
    int largest = 0;
    bool any = false;
    for (int s = RangeStart(first); s <= RangeEnd(last); ++s) {
        if (!Staves[s])
            continue;
        largest = any ? std::max<int>(largest, Stave(s).maxx) : Stave(s).maxx;
        any = true;
    }
    return largest;
}

void SetStaveRightEnds(int first, int last, int x)
{
    for (int s = RangeStart(first); s <= RangeEnd(last); ++s)
        if (Staves[s])
            Stave(s).maxx = ClampX(x);
}

void LimitStaveRightEnds(int first, int last, int limit, int& largest)
{
    for (int s = RangeStart(first); s <= RangeEnd(last); ++s)
        if (Staves[s] && Stave(s).maxx > limit)
            Stave(s).maxx = ClampX(limit);
    largest = MaxStaveRightEnd(first, last);
}

bool ObjectOutsideNeighbours(int stave, int i)
{
    const std::int32_t y = Stave(stave).objects[i].y;
    if (!IsPageTop(stave) && Staves[stave - 1] && y <= BottomLineY(stave - 1))
        return true;
    return !IsPageBottom(stave) && Staves[stave + 1] && y >= TopLineY(stave + 1);
}

ByteSet OutsideObjectsSet(int stave)
{
    ByteSet outside;
    if (!Staves[stave])
        return outside;
    for (int i = 1; i <= CountOf(Stave(stave)); ++i)
        if (CanLieOutside(Stave(stave).objects[i]) && ObjectOutsideNeighbours(stave, i))
            outside.set(std::size_t(i));
    return outside;
}

int CountOutsideObjects(int first, int last, int flags)
{
    if (!(flags & 1))
        return 0;
    int count = 0;
    for (int s = RangeStart(first); s <= RangeEnd(last); ++s)
        count += int(OutsideObjectsSet(s).count());
    return count;
}
