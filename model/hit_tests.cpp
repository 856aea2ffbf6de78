/*
 * Measures how far things on the page lie from a point and picks the nearest. ObjectDistance takes
 * the measure from the object's entry in the kind table, or falls back on the object's own
 * position; NearestObjectOnStave compares these distances over the current stave, and
 * HighlightObjectAt moves the drag highlight to the winner, keeping its state in the session. The
 * searches by x and by stave use plain coordinates instead. The rectangle functions at the end are
 * independent of the searches.
 */
#include "model/hit_tests.h"

#include "model/block_state.h"
#include "model/block_view.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/score_window.h"
#include "model/symbols.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Distances are summed in 64 bits and cut down here, so a very distant object ends at FarDistance
// instead of overflowing an int.
int CappedDistance(long long d)
{
    return int(std::min<long long>(d, FarDistance));
}

// Takes its bounds in either order and counts both ends as inside.
bool Between(long long lo, long long v, long long hi)
{
    return std::min(lo, hi) <= v && v <= std::max(lo, hi);
}

} // namespace

int ManhattanDistance(const Point& p, long long x, long long y)
{
    return CappedDistance(std::llabs(x - p.x) + std::llabs(y - p.y));
}

int LineDistance(const Score&, const EditSession&, const Point& p, const TScoreObject& o)
{
    const long long x = o.x, y = o.y, relx = o.line.relx, rely = o.line.rely;
    // A line drawn upwards or leftwards has a negative extent: the point
    // lies alongside it whichever way it was drawn.
    if (relx == 0 && Between(y, p.y, y + rely))
        return CappedDistance(std::llabs(x - p.x));
    if (rely == 0 && Between(x, p.x, x + relx))
        return CappedDistance(std::llabs(y - p.y));
    // Reached by slanted lines and by points beyond the ends of a straight one. An upright line
    // from (100, 50) with rely -40 is 3 away from (103, 30), but from (103, 60) it is measured to
    // its middle (100, 30), which gives 33.
    return ManhattanDistance(p, x + relx / 2, y + rely / 2);
}

bool CurrentStaveEdited(const Score& score, const EditSession& session)
{
    const TStave* s = session.CurStave <= score.NStaves ? score.Staves[session.CurStave].get() : nullptr;
    return s && s->staveEdit;
}

int ObjectDistance(const Score& score, const EditSession& session, const Point& point, const TScoreObject& object)
{
    const TObjectKind& kind = ObjectKind(object.typ);
    // Kinds without a distance function of their own are measured to the object's x and y.
    return kind.distance ? kind.distance(score, session, point, object) : ManhattanDistance(point, object.x, object.y);
}

int NearestObjectOnStave(const Score& score, const EditSession& session, const Point& point, bool strict)
{
    const TStave* s = session.CurStave <= score.NStaves ? score.Staves[session.CurStave].get() : nullptr;
    if (!s)
        return 0;
    int best = 0;
    // Since only a smaller distance wins, an object at FarDistance is not picked even when strict
    // is off, and the answer stays 0.
    int bestDistance = FarDistance;
    const int count = std::min<int>(s->nobj, MaxObjects);
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = s->objects[i];
        if (!IsSelectableObject(o))
            continue;
        const int d = ObjectDistance(score, session, point, o);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // Applied to the winner after the scan: a distance of 25 is accepted, 26 is not.
    if (strict && bestDistance >= StrictPickDistance)
        return 0;
    return best;
}

int HighlightObjectAt(const Score& score, EditSession& session, const FrameSettings& settings, int x, int y, bool strict)
{
    BlockView& view = CurrentBlockView();
    // The old object must be drawn back before DragObject is overwritten, as that field is what
    // tells which one it was. An index that no longer gives an object is skipped.
    if (session.DragObject != 0 && ObjectPtr(score, session.CurStave, session.DragObject))
        view.DrawObject(session.CurStave, session.DragObject, settings.InkColour);
    const int found = NearestObjectOnStave(score, session, {x, y}, strict);
    session.DragObject = std::uint8_t(found);
    // When nothing is found, the pointer and the drag origin stay as they were, while DragObject
    // has already been updated.
    if (const TScoreObject* o = ObjectPtr(score, session.CurStave, found)) {
        session.Window().MovePointerTo(o->x, o->y);
        view.DrawMovingObject(session.CurStave, found);
        view.DrawStaveLines(session.CurStave);
        session.DragOriginX = o->x;
        session.DragOriginY = o->y;
        view.DrawMovingObject(session.CurStave, found);
    }
    return found;
}

int NearestObjectToX(const Score& score, int x, int stave)
{
    const TStave* s = stave >= 0 && stave <= score.NStaves ? score.Staves[stave].get() : nullptr;
    if (!s)
        return 0;
    int best = 0;
    long long bestDistance = 0;
    const int count = std::min<int>(s->nobj, MaxObjects);
    for (int i = 1; i <= count; ++i) {
        // Passes over blank objects only; unlike NearestObjectOnStave it does not ask whether an
        // object is selectable.
        if (s->objects[i].typ == otNothing)
            continue;
        const long long d = std::llabs(static_cast<long long>(s->objects[i].x) - x);
        // best == 0 stands for "nothing yet", so the first object is taken whatever its distance.
        if (best == 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int NearestStaveToPoint(Score& score, std::uint16_t page, int x, int y)
{
    return NearestStaveToPoint(score, page, x, y, 0);
}

int NearestStaveToPoint(Score& score, std::uint16_t page, int x, int y, int side)
{
    if (score.NStaves == 0)
        return 0;
    const int first = firststaveonpage(score, page);   // 0: no such page
    const int last = first < 1 ? 0 : laststaveonpage(score, page);
    int best = 0;
    long long bestDistance = 0;
    for (int n = first; n <= last && n <= score.NStaves; ++n) {
        if (!score.Staves[n])
            continue;
        const TStave& s = score.Stave(n);
        // The left end must lie strictly left of x. Side -1 drops staves below the point and side
        // 1 those above it, since y grows downwards.
        if (s.minx >= x || (side < 0 && s.sy > y) || (side > 0 && s.sy < y))
            continue;
        long long d = std::llabs(static_cast<long long>(y) - s.sy);
        // For the point (500, 100), a stave with sy 90 and maxx 450 scores 10 + 50 = 60.
        if (x > s.maxx)
            d += x - s.maxx;
        if (best == 0 || d < bestDistance) {
            best = n;
            bestDistance = d;
        }
    }
    // Starts over without the side; the second call has side 0 and so cannot repeat this step.
    if (best == 0 && side != 0)
        return NearestStaveToPoint(score, page, x, y, 0);
    return best >= 1 && best <= score.NStaves ? best : first;
}

Rect SquareAround(int x, int y, int r)
{
    return Rect{x - r, y - r, x + r, y + r};
}

// The nudge shifts the box without resizing it: with x 100, a box from 2 to 12 and a nudge of 3,
// the sides fall at 105 and 115.
Rect GlyphRect(std::uint8_t code, int x, int y)
{
    const SymbolBox& box = SymbolMetrics(code);
    const SymbolOffset& nudge = SymbolOffsets[code];
    return Rect{x + box.left + nudge.x, y + box.top + nudge.y, x + box.right + nudge.x, y + box.bottom + nudge.y};
}

Rect RestHitRect(const Point& at, int duration)
{
    // Rests shorter than a minim get twice the reach above and below the point; the width stays 10
    // for every duration.
    const int h = duration > durMinim ? StaveGapTable[0] * 2 : StaveGapTable[0];
    return Rect{at.x - 5, at.y - h, at.x + 5, at.y + h};
}
