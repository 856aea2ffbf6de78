/*
 * Cuts the curves, lines and hairpins that cross a bar line into separate pieces on either side,
 * and joins such pieces again later. Splitting gives the objects their numbers before the first
 * cut, so the copies made by a cut share a number; rejoining matches lines and hairpins by it. A
 * cut shortens the object in place and appends a copy at the end of the stave, which is why a
 * stave is packed after its cuts. Curves are chains of points linked by object index, 0 meaning no
 * neighbour, and are cut by relinking. Object indices start at 1.
 */
#include "layout/bar_splitting.h"

#include "layout/justify.h"
#include "layout/tie_curves.h"
#include "model/curve_chains.h"
#include "model/groups.h"
#include "model/object_queries.h"
#include "model/packing.h"
#include "model/primitives.h"
#include "model/records.h"
#include "model/score.h"
#include "model/sets.h"
#include "model/utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Split passes over one stave repeat while they still add points.
constexpr int MaxCurvePasses = 10;
// Two pieces of a hairpin meet when one ends this close to the other's start.
constexpr int HairpinJoinReach = 10;

// Bits of a line's wend byte: a leg at the left end, at the right end.
constexpr std::uint8_t LeftLeg = 2;
constexpr std::uint8_t RightLeg = 4;

// The stored count is capped at MaxObjects, so that loops over it stay inside the object array.
int CountOf(const TStave& stave)
{
    return std::min<int>(stave.nobj, MaxObjects);
}

// Takes a wide integer so that sums of positions and widths can be limited before they are
// narrowed to 16 bits; a plain cast would wrap round to the other side.
std::int16_t ClampX(long long x)
{
    return std::int16_t(std::clamp<long long>(x, INT16_MIN, INT16_MAX));
}

// Index 0, the end mark of a chain, fails here along with indices past the count, so link values
// can be passed in unchecked.
bool IsCurvePointOf(const TStave& stave, int i)
{
    return i >= 1 && i <= CountOf(stave) && stave.objects[i].typ == otCurve;
}

// Appends a copy of object `from` and returns its index; 0 when the stave
// is full.
int AppendCopy(TStave& stave, const TScoreObject& from)
{
    // A new object goes to the end, so its index is the new nobj. The 0 for a full stave cannot be
    // mistaken for a real object.
    return AppendObject(stave, from, AddLimit) ? stave.nobj : 0;
}

// Zero at t = 0 and at t = 1, so the bending term vanishes at both ends of a segment and the
// spline passes exactly through its points.
double SplineCubic(double t)
{
    return t * (t * t - 1);
}

// The second derivatives of the natural spline at each point (0 at both
// ends), by elimination over the tridiagonal system.
std::vector<double> SplineMoments(const std::vector<TCurvePoint>& p)
{
    const std::size_t n = p.size();
    std::vector<double> m(n, 0.0);
    // With fewer than three points there is no inner point to bend at, and n - 2 below would not
    // be a usable start index.
    if (n < 3)
        return m;
    std::vector<double> diag(n, 0.0), rhs(n, 0.0);
    auto h = [&p](std::size_t i) { return double(p[i].x - p[i - 1].x); };
    // Divides by the distance in x, so neighbouring points need different x values.
    auto slope = [&p, &h](std::size_t i) { return (double(p[i].y) - double(p[i - 1].y)) / h(i); };
    // One equation for each inner point: its own weight on the diagonal, and on the right side six
    // times the change of slope. For (0,0), (10,10), (20,0) this gives 40 and 6 * (-1 - 1) = -12,
    // so the moment in the middle is -0.3.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        diag[i] = 2 * (h(i) + h(i + 1));
        rhs[i] = 6 * (slope(i + 1) - slope(i));
    }
    // Forward elimination removes the left neighbour from each row, starting at 2 because the
    // moment at point 0 is zero.
    for (std::size_t i = 2; i + 1 < n; ++i) {
        const double f = h(i) / diag[i - 1];
        diag[i] -= f * h(i);
        rhs[i] -= f * rhs[i - 1];
    }
    // Back substitution from the last inner point, whose right neighbour has moment zero. The
    // unsigned index stops at 0 without wrapping because the loop ends before it would be lowered
    // again.
    for (std::size_t i = n - 2; i >= 1; --i)
        m[i] = (rhs[i] - (i + 2 < n ? h(i + 1) * m[i + 1] : 0.0)) / diag[i];
    return m;
}

// The spline of the chain holding `point` in `stave`, at x.
int ChainYAt(const TStave& stave, int point, int x)
{
    return SplineThroughPoints(CurveChainPoints(stave, point), x);
}

// Clears the columns next to a bar line before cutting. With a bar line at 100, points at 99 and
// 100 go to 98 and a point at 101 goes to 102. A cut leaves its new ends at 100 and 101, so the
// next pass moves them apart too and finds no crossing there.
void NudgeOffBarlines(TStave& stave, const BarlinePositions& list, int count)
{
    for (int i = 1; i <= CountOf(stave); ++i) {
        TScoreObject& o = stave.objects[i];
        if (o.typ != otCurve)
            continue;
        for (int k = 1; k <= count; ++k) {
            const int b = list[std::size_t(k)];
            if (o.x == b - 1 || o.x == b)
                o.x = ClampX(b - 2);
            else if (o.x == b + 1)
                o.x = ClampX(b + 2);
        }
    }
}

// Step 3 of a pass: cuts the link from p to its next point at the first
// bar line between them. True when a cut was made.
bool CutLinkAtBarline(TStave& stave, int p, const BarlinePositions& list, int count)
{
    const int n = stave.objects[p].curve.c_rt;
    if (!IsCurvePointOf(stave, n))
        return false;
    // Only one bar line is handled per call; a link that spans several is finished by later passes
    // over the pieces.
    for (int k = 1; k <= count; ++k) {
        const int b = list[std::size_t(k)];
        if (!(stave.objects[p].x < b && b <= stave.objects[n].x))
            continue;
        // Both copies must fit before anything is changed, otherwise the chain could be left with
        // one half of a cut.
        if (stave.nobj > AddLimit - 2)
            return false;
        // The height is read while the chain is still whole, and both new ends use it, so the
        // pieces meet at the same height.
        const int y = ChainYAt(stave, p, b);
        const int a = AppendCopy(stave, stave.objects[p]);
        const int c = AppendCopy(stave, stave.objects[n]);
        stave.objects[a].x = ClampX(b);
        stave.objects[a].y = y;
        stave.objects[a].curve.c_rt = 0;
        // Four links change together: p and the new end a point at each other, as do the new start
        // c and n, while a has nothing to its right and c nothing to its left. Each piece is then
        // a complete chain of its own.
        stave.objects[a].curve.c_lf = std::uint8_t(p);
        stave.objects[c].x = ClampX(b + 1);
        stave.objects[c].y = y;
        stave.objects[c].curve.c_lf = 0;
        stave.objects[c].curve.c_rt = std::uint8_t(n);
        stave.objects[p].curve.c_rt = std::uint8_t(a);
        stave.objects[n].curve.c_lf = std::uint8_t(c);
        return true;
    }
    return false;
}

// The point of `before` whose chain the piece first..second came from: the
// first point when it was there before the pass, else the second.
int OriginalPoint(const TStave& before, int first, int second)
{
    // The test works because indices do not move during a pass: points appended by a cut lie
    // beyond the count of the earlier copy.
    if (IsCurvePointOf(before, first))
        return first;
    if (IsCurvePointOf(before, second))
        return second;
    return 0;
}

} // namespace

std::vector<TCurvePoint> CurveChainPoints(const TStave& stave, int point)
{
    std::vector<TCurvePoint> points;
    if (!IsCurvePointOf(stave, point))
        return points;
    // Remembers the points visited, so that links running in a circle end the walk instead of
    // repeating for ever.
    ByteSet met;
    for (int k = ChainFirst(stave, point); IsCurvePointOf(stave, k) && !met.test(std::size_t(k));
         k = stave.objects[k].curve.c_rt) {
        met.set(std::size_t(k));
        points.push_back({stave.objects[k].x, stave.objects[k].y});
    }
    PrepareCurvePoints(points);
    return points;
}

// Two points give the mean of their heights whatever x is. From three points on, the segment
// holding x is evaluated with the moments at its ends: for (0,0), (10,10), (20,0) at x = 5, the
// straight part gives 5 and the bend 1.875, so 6.875 becomes 7.
int SplineThroughPoints(const std::vector<TCurvePoint>& points, int x)
{
    const std::size_t n = points.size();
    if (n == 0)
        return 0;
    if (n == 1)
        return points[0].y;
    if (n == 2)
        return int((static_cast<long long>(points[0].y) + points[1].y) / 2);
    const std::vector<double> m = SplineMoments(points);
    // An x outside every segment keeps this start value and is computed from the last segment.
    std::size_t i = n - 1;
    for (std::size_t k = 1; k < n; ++k)
        if (points[k - 1].x <= x && x <= points[k].x) {
            i = k;
            break;
        }
    const double h = double(points[i].x - points[i - 1].x);
    if (h <= 0)
        return points[i - 1].y;
    const double t = (x - points[i - 1].x) / h;
    const double y = (SplineCubic(t) * m[i] + SplineCubic(1 - t) * m[i - 1]) * h * h / 6 + t * points[i].y
                     + (1 - t) * points[i - 1].y;
    return int(RoundHalfEven(y));
}

// Runs one pass and returns the number of points added, so a caller can repeat until it answers 0.
// Cuts come first, then middle points for the chains of two.
int SplitCurvesAtBarlines(TStave& stave, const BarlinePositions& list, int count)
{
    bool hasCurves = false;
    for (int i = 1; i <= CountOf(stave) && !hasCurves; ++i)
        hasCurves = stave.objects[i].typ == otCurve;
    if (!hasCurves)
        return 0;
    // The copy is taken before points are nudged or links cut, so that middle points can be placed
    // on the curve as it was.
    const auto before = std::make_unique<TStave>(stave);
    NudgeOffBarlines(stave, list, count);

    int inserted = 0;
    ByteSet handled;
    // Points appended during the pass lie beyond this count and wait for the next pass.
    const int original = CountOf(stave);
    for (int p = 1; p <= original; ++p) {
        if (stave.objects[p].typ != otCurve || handled.test(std::size_t(p)))
            continue;
        // Read before the cut, which overwrites this link. Marking both ends as handled keeps a
        // link that leaves n from being cut in the same pass if n comes later.
        const int n = stave.objects[p].curve.c_rt;
        if (!CutLinkAtBarline(stave, p, list, count))
            continue;
        handled.set(std::size_t(p));
        handled.set(std::size_t(n));
        inserted += 2;
    }

    // Pieces of two points get a middle point on the curve they came from.
    const int now = CountOf(stave);
    for (int f = 1; f <= now; ++f) {
        const TCurveData& head = stave.objects[f].curve;
        if (stave.objects[f].typ != otCurve || head.c_lf != 0)
            continue;
        const int s = head.c_rt;
        // Only chains of exactly two points go on: the first has no left neighbour and the second
        // no right one. Once a middle point is in, the chain has three and is passed over next
        // time, so passes do not keep adding points.
        if (!IsCurvePointOf(stave, s) || s == f || stave.objects[s].curve.c_rt != 0)
            continue;
        const int x = (stave.objects[f].x + stave.objects[s].x) / 2;
        // For a piece from 50 to 100 the middle point stands at 75, at the old chain's height
        // there. If neither end existed before the pass, the present chain supplies the height.
        const int from = OriginalPoint(*before, f, s);
        const int y = from ? ChainYAt(*before, from, x) : ChainYAt(stave, f, x);
        const int m = AppendCopy(stave, stave.objects[f]);
        if (m == 0)
            break;
        stave.objects[m].x = ClampX(x);
        stave.objects[m].y = y;
        stave.objects[m].curve.c_lf = std::uint8_t(f);
        stave.objects[m].curve.c_rt = std::uint8_t(s);
        stave.objects[f].curve.c_rt = std::uint8_t(m);
        stave.objects[s].curve.c_lf = std::uint8_t(m);
        ++inserted;
    }
    return inserted;
}

// Makes relx non-negative by moving x to the left end: x 120 with relx -40 becomes x 80 with relx
// 40. The range test in SplitLinesAt counts on this.
int NormaliseLineDirections(TStave& stave)
{
    int turned = 0;
    for (int i = 1; i <= CountOf(stave); ++i) {
        TScoreObject& o = stave.objects[i];
        if (o.typ != otLine || o.line.relx >= 0)
            continue;
        o.x = ClampX(o.x + o.line.relx);
        o.line.relx = std::int16_t(-o.line.relx);
        ++turned;
    }
    return turned;
}

int SplitLinesAt(TStave& stave, int x)
{
    NormaliseLineDirections(stave);
    int cuts = 0;
    const int original = CountOf(stave);
    for (int i = 1; i <= original; ++i) {
        const TScoreObject& o = stave.objects[i];
        const int x0 = o.x;
        const int w = o.line.relx;
        // The range includes the left end but not the right, so a line ending exactly at x stays
        // whole. It also implies w > 0, which the division below needs.
        if (o.typ != otLine || !(x0 <= x && x < x0 + w))
            continue;
        const int h = o.line.rely;
        // The right piece takes what is left of the rise, so that the two
        // pieces joined again give back the line exactly.
        const int leftRise = int(RoundHalfEven(double(x - x0) * h / w));
        const int k = AppendCopy(stave, o);
        if (k == 0)
            break;
        TScoreObject& left = stave.objects[i];
        TScoreObject& right = stave.objects[k];
        // A line from 100, 40 wide with rise 10, cut at 110: the exact left rise 2.5 rounds to 2,
        // leaving pieces of width 10 and rise 2, and width 30 and rise 8. The legs at the cut are
        // removed, so only the outer ends keep theirs.
        left.line.relx = std::int16_t(x - x0);
        left.line.rely = std::int16_t(leftRise);
        left.line.wend = std::uint8_t(left.line.wend & ~RightLeg);
        right.x = ClampX(x);
        right.y = left.y + leftRise;
        right.line.relx = std::int16_t(x0 + w - x);
        right.line.rely = std::int16_t(h - leftRise);
        right.line.wend = std::uint8_t(right.line.wend & ~LeftLeg);
        ++cuts;
    }
    return cuts;
}

int SplitHairpinsAt(TStave& stave, int x)
{
    int cuts = 0;
    const int original = CountOf(stave);
    for (int i = 1; i <= original; ++i) {
        const TScoreObject& o = stave.objects[i];
        const int x0 = o.x;
        const int w = o.hairpin.hwid;
        if (o.typ != otHairpin)
            continue;
        // A negative width means the hairpin opens leftwards from x0. Both tests leave out the
        // greater end, and a width of 0 never passes, so the division by the width is defined.
        const bool across = w >= 0 ? (x0 <= x && x < x0 + w) : (x0 + w <= x && x < x0);
        if (!across)
            continue;
        // A hairpin belongs to the bar its x lies in, so a piece drawn
        // rightwards starts just after the bar line, as a curve's does.
        const int start = w >= 0 ? x + 1 : x;
        // The mouth widens evenly from the point: each piece keeps the
        // opening the whole had where it is cut.
        const int hopen = o.hairpin.hopen;
        // Both openings are copied out because the first piece's high is overwritten before the
        // second piece's opening is worked out.
        const int high = o.hairpin.high;
        const auto openingAt = [&](int at) {
            return std::int16_t(hopen + std::lround(double(high - hopen) * std::abs(at - x0) / std::abs(w)));
        };
        const int k = AppendCopy(stave, o);
        if (k == 0)
            break;
        // From 100, 40 wide, opening 0 to 20, cut at 110: the first piece is 10 wide and opens to
        // 5; the second starts at 111, is 29 wide and opens from 6 to the old 20.
        stave.objects[i].hairpin.hwid = std::int16_t(x - x0);
        stave.objects[i].hairpin.high = openingAt(x);
        stave.objects[k].x = ClampX(start);
        stave.objects[k].hairpin.hwid = std::int16_t(x0 + w - start);
        stave.objects[k].hairpin.hopen = openingAt(start);
        ++cuts;
    }
    return cuts;
}

// Lines with the same nonzero number are joined without any test of distance, and the one with the
// higher index supplies the right end. Pieces 100 + 10 and 110 + 30 give back a width of 40. The
// search repeats until a round joins nothing.
int RejoinLines(Score& score, const EditSession& session, int stave)
{
    if (!score.Staves[stave])
        return 0;
    TStave& st = score.Stave(stave);
    const int turned = NormaliseLineDirections(st);
    int joins = 0;
    for (bool joined = true; joined;) {
        joined = false;
        for (int j = 1; j <= CountOf(st); ++j) {
            TScoreObject& a = st.objects[j];
            if (a.typ != otLine || a.line.lineNo == 0)
                continue;
            for (int k = j + 1; k <= CountOf(st); ++k) {
                const TScoreObject& b = st.objects[k];
                if (b.typ != otLine || a.line.lineNo != b.line.lineNo)
                    continue;
                a.line.relx = ClampX(static_cast<long long>(b.x) + b.line.relx - a.x);
                a.line.rely = std::int16_t(std::clamp<long long>(static_cast<long long>(b.y) + b.line.rely - a.y,
                                                                 INT16_MIN, INT16_MAX));
                // The joined line keeps its own left leg and takes the
                // right leg of the piece it swallows.
                a.line.wend = std::uint8_t((a.line.wend & ~RightLeg) | (b.line.wend & RightLeg));
                DeleteObject(score, stave, k);
                ++joins;
                joined = true;
            }
        }
    }
    // A line turned round now starts further left: packing puts it back
    // in order.
    if (joins > 0 || turned > 0)
        PackStave(score, session, stave, true);
    return joins;
}

// Unlike lines, hairpins must also meet within HairpinJoinReach, which covers the gap of one a cut
// leaves. Ends at 110 and 111 qualify, and the joined width is 111 + 29 - 100 = 40. Either piece
// may hold the point; that one is kept and the other deleted.
int RejoinHairpins(Score& score, const EditSession& session, int stave)
{
    if (!score.Staves[stave])
        return 0;
    TStave& st = score.Stave(stave);
    int joins = 0;
    for (bool joined = true; joined;) {
        joined = false;
        for (int j = 1; j <= CountOf(st); ++j) {
            TScoreObject& a = st.objects[j];
            if (a.typ != otHairpin || a.hairpin.hairpinNo == 0)
                continue;
            for (int k = j + 1; k <= CountOf(st); ++k) {
                TScoreObject& b = st.objects[k];
                if (b.typ != otHairpin || a.hairpin.hairpinNo != b.hairpin.hairpinNo)
                    continue;
                const long long aEnd = static_cast<long long>(a.x) + a.hairpin.hwid;
                const long long bEnd = static_cast<long long>(b.x) + b.hairpin.hwid;
                // The joined hairpin opens from the one's point to the
                // other's mouth.
                if (std::llabs(aEnd - b.x) <= HairpinJoinReach) {
                    a.hairpin.hwid = ClampX(bEnd - a.x);
                    a.hairpin.high = b.hairpin.high;
                    DeleteObject(score, stave, k);
                } else if (std::llabs(bEnd - a.x) <= HairpinJoinReach) {
                    b.hairpin.hwid = ClampX(aEnd - b.x);
                    b.hairpin.high = a.hairpin.high;
                    DeleteObject(score, stave, j);
                } else {
                    continue;
                }
                ++joins;
                joined = true;
                // When the hairpin at j was the one swallowed, a no longer refers to a hairpin, so
                // the inner search must stop.
                if (st.objects[j].typ != otHairpin)
                    break;
            }
        }
    }
    if (joins > 0)
        PackStave(score, session, stave, true);
    return joins;
}

void SplitObjectsAtBarlines(Score& score, const EditSession& session, int first, int last)
{
    first = std::max(first, 1);
    last = std::min<int>(last, score.NStaves);
    // Tie curves are added before numbering and cutting, so they are split along with the other
    // curves.
    for (int s = first; s <= last; ++s)
        AddTieCurves(score, session, s, true);
    NumberCurves(score, first, last);
    NumberLines(score, first, last);
    NumberHairpins(score, first, last);

    BarlinePositions bars{};
    int count = 0;
    for (int s = first; s <= last; ++s) {
        if (!score.Staves[s])
            continue;
        // Bar lines are read from the system's top stave and reused for the staves below it. The
        // first stave of the range loads them too, since the range may begin in the middle of a
        // system.
        if (s == first || IsSystemTop(score, s))
            BarlineXList(score, SystemTopOf(score, s), bars, count);
        TStave& st = score.Stave(s);
        int passes = 0;
        // Repeated because one pass cuts a link at a single bar line and leaves new points alone.
        // A link from 50 to 250 over bar lines at 100 and 200 is cut at 100 first, then its right
        // piece at 200.
        while (passes < MaxCurvePasses && SplitCurvesAtBarlines(st, bars, count) > 0)
            ++passes;
        SplitCurvesAtBarlines(st, bars, count);
        // Each call counts the objects afresh, so a piece appended at one bar line can be cut
        // again at the next.
        for (int k = 1; k <= count; ++k) {
            SplitLinesAt(st, bars[std::size_t(k)]);
            SplitHairpinsAt(st, bars[std::size_t(k)]);
        }
        PackStave(score, session, s, true);
    }
}

// Lines and hairpins are joined by their own functions, which pack the stave when they change it.
// Curves go through ConvertCurvesToTies, so the packing here is needed only when that made ties.
int RejoinSplitObjects(Score& score, const EditSession& session, int first, int last)
{
    int ties = 0;
    for (int s = std::max(first, 1); s <= std::min<int>(last, score.NStaves); ++s) {
        if (!score.Staves[s])
            continue;
        RejoinLines(score, session, s);
        RejoinHairpins(score, session, s);
        ties = ConvertCurvesToTies(score, s, true);
        // The curves that became ties leave blank objects behind.
        if (ties > 0)
            PackStave(score, session, s, true);
    }
    return ties;
}
