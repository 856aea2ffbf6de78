/*
 * Edits and queries objects on ranges of staves, working directly on the score. Object and stave
 * numbers start at 1, and the range loops clip to the staves that exist and skip those with no
 * entry in Staves. Removing and turning objects refresh each changed stave once, after its scan,
 * while OpenGapInStave and ClearStaveStartArea only rewrite x values and call no refresh
 * themselves. What a kind of object allows comes from the ObjectKind table, whose function entries
 * may be null, meaning no such test. y grows downwards throughout.
 */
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

// Bounds the scans by the array size, so a count beyond MaxObjects cannot lead a loop past the
// last object.
int CountOf(const TStave& st)
{
    return std::min<int>(st.nobj, MaxObjects);
}

// Holds a computed position to the 16 bits that x is stored in: 40000 becomes 32767 instead of
// wrapping round to a negative x.
std::int16_t ClampX(long long x)
{
    return std::int16_t(std::clamp<long long>(x, INT16_MIN, INT16_MAX));
}

// The first and last staves of first..last that exist in the score.
int RangeStart(int first) { return std::max(first, 1); }
int RangeEnd(const Score& score, int last) { return std::min<int>(last, score.NStaves); }

// y of the stave's top and bottom lines: its middle line for a stave of
// one line or none, the lines' own positions otherwise (a stave of an even
// number of lines has its middle line just above its centre).
int TopLineY(const Score& score, int stave)
{
    // With 5 lines, two gaps lie above sy and two below; with 4, one above and two below. With no
    // lines, (0 - 1) / 2 truncates to 0, so the result is sy itself.
    const TStave& st = score.Stave(stave);
    return st.sy - StaveGap(score, stave) * ((int(st.lines) - 1) / 2);
}
int BottomLineY(const Score& score, int stave)
{
    const TStave& st = score.Stave(stave);
    return st.sy + StaveGap(score, stave) * (st.lines / 2);
}

bool CanLieOutside(const TScoreObject& o)
{
    return o.typ == otSymbolRow || ObjectKind(o.typ).staveText;
}

} // namespace

// A refusal has a side effect: the object's links are already dropped when false is returned, so
// ask only when the object will really go. The limits themselves count as inside: x = -100, minx
// and maxx are all kept.
bool ObjectIsKept(Score& score, int s, int i, StaveEnds ends)
{
    const TStave& st = score.Stave(s);
    const TScoreObject& o = st.objects[i];
    const TObjectKind& kind = ObjectKind(o.typ);
    const bool keep = o.x >= -100 && (!kind.keptByPacking || kind.keptByPacking(st, o))
                      && (ends == StaveEnds::Ignored || !kind.boundByStaveEnds || (o.x >= st.minx && o.x <= st.maxx));
    if (!keep && kind.dropLinks)
        kind.dropLinks(score, s, i);
    return keep;
}

int RemoveZeroSizeObjects(Score& score, const EditSession& session, int first, int last)
{
    int removed = 0;
    for (int s = std::max(first, 1); s <= std::min<int>(last, score.NStaves); ++s) {
        if (!score.Staves[s])
            continue;
        int here = 0;
        for (int i = 1; i <= CountOf(score.Stave(s)); ++i) {
            const TScoreObject& o = score.Stave(s).objects[i];
            const TObjectKind& kind = ObjectKind(o.typ);
            if (kind.hasNoSize && kind.hasNoSize(o)) {
                DeleteObject(score, s, i);
                ++here;
            }
        }
        // The refresh waits until the scan is over, because packing renumbers the objects that the
        // loop is still stepping through.
        if (here) {
            StaveRefresh(score, session, s);
            removed += here;
        }
    }
    return removed;
}

int NormaliseLines(Score& score, const EditSession& session, int first, int last)
{
    int turned = 0;
    for (int s = std::max(first, 1); s <= std::min<int>(last, score.NStaves); ++s) {
        if (!score.Staves[s])
            continue;
        int here = 0;
        TStave& st = score.Stave(s);
        for (int i = 1; i <= CountOf(st); ++i) {
            TScoreObject& o = st.objects[i];
            if (o.typ != otLine || o.line.relx >= 0)
                continue;
            // x must move before relx changes sign, as it needs the old value. A line at x = 100
            // with relx = -30 becomes one at x = 70 with relx = 30, covering the same stretch.
            o.x = ClampX(o.x + o.line.relx);
            o.line.relx = std::int16_t(-o.line.relx);
            ++here;
        }
        if (here) {
            StaveRefresh(score, session, s);
            turned += here;
        }
    }
    return turned;
}

// Scales each object's distance from the right end by (r - b) / (r - a). With a = 100, b = 200 and
// r = 500 the factor is 0.75: an object at 100 goes to 200, one at 300 to 350, and one at 500
// stays. An object exactly at a moves too.
void OpenGapInStave(Score& score, int stave, int a, int b)
{
    TStave& st = score.Stave(stave);
    const long long r = st.maxx;
    // Also keeps the division below from having a zero divisor.
    if (a == r)
        return;
    for (int i = 1; i <= CountOf(st); ++i) {
        TScoreObject& o = st.objects[i];
        if (o.x < a || IsImmobileText(o))
            continue;
        o.x = ClampX(r - RoundHalfEven(double(r - b) / double(r - a) * double(r - o.x)));
    }
}

// Works in two passes: the first moves whole objects that start in the area, the second looks at
// where lines and hairpins end. The objects must be in x order on entry; the passes change x
// without reordering, so indexes stay valid throughout.
int ClearStaveStartArea(Score& score, int stave)
{
    TStave& st = score.Stave(stave);
    // The music start is taken over the whole system, so its staves share one limit.
    const int b = StavesMusicStart(score, GetStaveGroup(score, stave).first, GetStaveGroup(score, stave).last);
    int moved = 0;
    // Objects are in x order, so the area ends at the first object that
    // stood right of the music start.
    for (int i = 1; i <= CountOf(st); ++i) {
        TScoreObject& o = st.objects[i];
        if (o.x > b)
            break;
        // Objects at or left of the stave's left end are not counted as lying in the area.
        if (o.x <= st.minx)
            continue;
        // A text marked Immobile stays where it was put.
        if (ObjectKind(o.typ).movedByTidy && !IsContinuationPiece(o) && !IsImmobileText(o)) {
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
        // Catches what the first pass leaves, such as a line running leftwards: with b = 200, one
        // at x = 201 with relx = -50 ends at 151, so it moves to 250 and ends on 200. The new x is
        // capped at the stave's right end.
        if (o.x + length > b)
            continue;
        const std::int16_t x = ClampX(std::min<long long>((long long)b - length, st.maxx));
        // An end already on b gives the same x again and is not counted as a move.
        if (x != o.x) {
            o.x = x;
            ++moved;
        }
    }
    return moved;
}

bool SystemEndsPage(const Score& score, int stave)
{
    const int last = GetStaveGroup(score, stave).last;
    // The first test must come first: it stops the second from reading a stave beyond the last
    // one.
    return last >= score.NStaves || score.Stave(last + 1).pagen != score.Stave(last).pagen;
}

bool SystemStartsPage(const Score& score, int stave)
{
    const int first = GetStaveGroup(score, stave).first;
    return first <= 1 || score.Stave(first - 1).pagen != score.Stave(first).pagen;
}

// The staves stay moved and keep the new page number even when the answer is false, so the caller
// has to place them again if the system does not fit.
bool PlaceSystemOnPage(Score& score, int first, int last, std::uint16_t page, std::int32_t limit, std::int32_t top)
{
    // Taken once before the loop, so that all staves shift by the same distance and keep their
    // spacing.
    const std::int32_t dy = top - score.Stave(first).miny;
    for (int n = first; n <= last; ++n) {
        score.Stave(n).pagen = page;
        MoveStaveBy(score, n, dy);
    }
    return score.Stave(last).maxy <= limit;
}

int FindSystemWithoutBarlines(const Score& score, int first, int last)
{
    for (int s = RangeStart(first); s <= RangeEnd(score, last); ++s) {
        // Only the head of a system is searched. A range that begins in the middle of a system
        // passes over the rest of that system.
        if (!score.Staves[s] || !IsSystemTop(score, s))
            continue;
        const TStave& st = score.Stave(s);
        bool hasBarline = false;
        for (int i = 1; i <= CountOf(st) && !hasBarline; ++i)
            hasBarline = st.objects[i].typ == otBarline;
        if (!hasBarline)
            return s;
    }
    return 0;
}

bool RangeHasObjects(const Score& score, int first, int last)
{
    for (int s = RangeStart(first); s <= RangeEnd(score, last); ++s)
        if (score.Staves[s] && score.Stave(s).nobj > 0)
            return true;
    return false;
}

bool RangeHasWhiteDrawObject(const Score& score, int first, int last)
{
    for (int s = RangeStart(first); s <= RangeEnd(score, last); ++s) {
        if (!score.Staves[s])
            continue;
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= CountOf(st); ++i)
            if (st.objects[i].typ == otDrawobject && st.objects[i].draw.dwhite)
                return true;
    }
    return false;
}

int ReplicatedTextRightEdge(Score& score, int stave)
{
    if (stave < 1 || stave > score.NStaves)
        return 0;
    const StaveRange system = GetStaveGroup(score, stave);
    // Starting from 0 means that texts ending left of 0 also give 0.
    int right = 0;
    for (int s = system.first; s <= system.last; ++s) {
        if (!score.Staves[s])
            continue;
        for (int i = 1; i <= CountOf(score.Stave(s)); ++i) {
            const TScoreObject& o = score.Stave(s).objects[i];
            if (IsTextPieceType(o.typ) && o.has(oaReplicate))
                right = std::max(right, ObjectRightEdge(score, s, i, false));
        }
    }
    return right;
}

int FirstStaveWithImmobileText(const Score& score, int first, int last)
{
    for (int s = RangeStart(first); s <= RangeEnd(score, last); ++s) {
        if (!score.Staves[s])
            continue;
        for (int i = 1; i <= CountOf(score.Stave(s)); ++i)
            if (IsImmobileText(score.Stave(s).objects[i]))
                return s;
    }
    return -1;
}

int MaxStaveRightEnd(const Score& score, int first, int last)
{
    int largest = 0;
    // Lets the first stave set the value even when it is negative: ends of -5 and -3 give -3, not
    // 0.
    bool any = false;
    for (int s = RangeStart(first); s <= RangeEnd(score, last); ++s) {
        if (!score.Staves[s])
            continue;
        largest = any ? std::max<int>(largest, score.Stave(s).maxx) : score.Stave(s).maxx;
        any = true;
    }
    return largest;
}

void SetStaveRightEnds(Score& score, int first, int last, int x)
{
    for (int s = RangeStart(first); s <= RangeEnd(score, last); ++s)
        if (score.Staves[s])
            score.Stave(s).maxx = ClampX(x);
}

// With limit 500, ends of 480 and 620 become 480 and 500, and largest is 500. It is measured after
// the cut, so it may be below limit.
void LimitStaveRightEnds(Score& score, int first, int last, int limit, int& largest)
{
    for (int s = RangeStart(first); s <= RangeEnd(score, last); ++s)
        if (score.Staves[s] && score.Stave(s).maxx > limit)
            score.Stave(s).maxx = ClampX(limit);
    largest = MaxStaveRightEnd(score, first, last);
}

bool ObjectOutsideNeighbours(const Score& score, int stave, int i)
{
    const std::int32_t y = score.Stave(stave).objects[i].y;
    // The page tests come first, so a stave on another page is never compared. Touching the
    // neighbour's line already counts as outside.
    if (!IsPageTop(score, stave) && score.Staves[stave - 1] && y <= BottomLineY(score, stave - 1))
        return true;
    return !IsPageBottom(score, stave) && score.Staves[stave + 1] && y >= TopLineY(score, stave + 1);
}

// Bit i stands for object i, so bit 0 stays clear and count() gives the number of objects.
ByteSet OutsideObjectsSet(const Score& score, int stave)
{
    ByteSet outside;
    if (!score.Staves[stave])
        return outside;
    for (int i = 1; i <= CountOf(score.Stave(stave)); ++i)
        if (CanLieOutside(score.Stave(stave).objects[i]) && ObjectOutsideNeighbours(score, stave, i))
            outside.set(std::size_t(i));
    return outside;
}

int CountOutsideObjects(const Score& score, int first, int last, int flags)
{
    if (!(flags & 1))
        return 0;
    int count = 0;
    for (int s = RangeStart(first); s <= RangeEnd(score, last); ++s)
        count += int(OutsideObjectsSet(score, s).count());
    return count;
}
