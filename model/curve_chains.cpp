/*
 * Objects of a stave refer to each other by slot index, and the code here follows, repairs and
 * rewrites those links. Walk is the base of the curve functions: the chain queries gather its
 * points into a ByteSet, a count or an end index, and the editing functions then change the points
 * found. Ties are pairs of links, t_rt on the earlier note and t_lf on the later, so both ends are
 * written together where both notes are at hand. A link of CrossSystemTie marks a tie that leaves
 * the system; RelinkTiesOfSelection opens ties before bars move, and ResolveOpenTies closes them
 * afterwards.
 */
#include "model/curve_chains.h"

#include "model/beam_links.h"
#include "model/groups.h"
#include "model/object_access.h"
#include "model/packing.h"
#include "model/records.h"
#include "model/selection.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Objects are counted from 1, which leaves 0 free to mean "no object" in links and results. The
// cap keeps the loops within MaxObjects even when nobj is larger.
int CountOf(const TStave& stave) { return std::min<int>(stave.nobj, MaxObjects); }

// The range is tested before the object is read, so a link of any value can be passed in. As 0 is
// outside the range, the end of a chain needs no test of its own in Walk.
bool IsPoint(const TStave& stave, int i)
{
    return i >= 1 && i <= CountOf(stave) && stave.objects[i].typ == otCurve;
}

bool IsNonRestNote(const TScoreObject& o) { return o.typ == otNote && !o.note.rest; }

// Follows the chain from point i along c_rt (forward) or c_lf, calling
// visit(index) for i and each point after it. Stops at a link of 0, at an
// object that is no curve point, or at a point met before.
template <typename Visit>
void Walk(const TStave& stave, int i, bool forward, Visit visit)
{
    ByteSet met;
    while (IsPoint(stave, i) && !met.test(std::size_t(i))) {
        met.set(std::size_t(i));
        visit(i);
        // The link is read after the visit, so a visitor must leave c_lf and c_rt alone.
        const TCurveData& c = stave.objects[i].curve;
        i = forward ? c.c_rt : c.c_lf;
    }
}

// The last point the walk reaches; 0 when i is no curve point.
int WalkEnd(const TStave& stave, int i, bool forward)
{
    // Stays 0 when nothing is visited. In a loop it ends as the last new point: with 5 and 7
    // naming each other, a walk from 5 gives 7.
    int end = 0;
    Walk(stave, i, forward, [&end](int k) { end = k; });
    return end;
}

const TStave* ConstStave(const Score& score, int n) { return StaveExists(score, n) ? &score.Stave(n) : nullptr; }

void ClearOpenTieOn(Score& score, int stave, int p, bool fromPrevious)
{
    if (!StaveExists(score, stave))
        return;
    TStave& st = score.Stave(stave);
    for (int i = 1; i <= CountOf(st); ++i) {
        TScoreObject& o = st.objects[i];
        if (!IsNonRestNote(o) || o.note.p != p)
            continue;
        // Seen from the earlier system the tie leaves to the right, from the later one to the
        // left. Links to a note on the same stave hold an index and are kept.
        std::uint8_t& link = fromPrevious ? o.note.t_rt : o.note.t_lf;
        if (link == CrossSystemTie)
            link = 0;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Chain walks

int ChainFirst(const TStave& stave, int i) { return WalkEnd(stave, i, false); }
int ChainLast(const TStave& stave, int i) { return WalkEnd(stave, i, true); }

int ChainFirstOnStave(const Score& score, int stave, int i)
{
    const TStave* st = ConstStave(score, stave);
    return st ? ChainFirst(*st, i) : 0;
}

int ChainLastOnStave(const Score& score, int stave, int i)
{
    const TStave* st = ConstStave(score, stave);
    return st ? ChainLast(*st, i) : 0;
}

int CurveHeadOf(const Score& score, int stave, int i) { return ChainFirstOnStave(score, stave, i); }

ByteSet ChainMembers(const TStave& stave, int i)
{
    ByteSet set;
    Walk(stave, ChainFirst(stave, i), true, [&set](int k) { set.set(std::size_t(k)); });
    return set;
}

// Differs from ChainMembers when the links disagree: if i names 3 as its previous point but 3 has
// no next one, ChainMembers gives just 3, while this set has both.
ByteSet ChainMembersBothWays(const TStave& stave, int i)
{
    ByteSet set;
    auto add = [&set](int k) { set.set(std::size_t(k)); };
    Walk(stave, i, true, add);
    Walk(stave, i, false, add);
    return set;
}

int ChainLength(const TStave& stave, int i)
{
    int n = 0;
    Walk(stave, ChainFirst(stave, i), true, [&n](int) { ++n; });
    return n;
}

void DeleteChain(TStave& stave, int i)
{
    // The whole set is gathered before anything is cleared, as the links are lost with the points.
    // The blank objects keep their slots, so the other indices of the stave stay valid.
    const ByteSet points = ChainMembers(stave, i);
    for (int k = 1; k <= CountOf(stave); ++k)
        if (points.test(std::size_t(k)))
            ClearObject(stave.objects[k]);
}

bool ChainHasNoOtherSelected(const Score& score, const EditSession& session, int k)
{
    // Entries of the selection are counted from 1. An entry k out of range, or one that is no
    // curve point, has no chain to share and gives true.
    if (session.SelectionCount < 2 || k < 1 || k > int(session.SelectionCount) || std::size_t(k) >= session.Selection.size())
        return true;
    const TSelectionEntry entry = session.Selection[std::size_t(k)];
    const TStave* st = ConstStave(score, entry.stave);
    if (!st || !IsPoint(*st, entry.object))
        return true;
    const ByteSet chain = ChainMembers(*st, entry.object);
    for (int j = 1; j <= int(session.SelectionCount) && std::size_t(j) < session.Selection.size(); ++j) {
        const TSelectionEntry other = session.Selection[std::size_t(j)];
        // The same point entered twice does not count as another object.
        if (j != k && other.stave == entry.stave && other.object != entry.object && chain.test(other.object))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Whole curves

std::int8_t NudgedCurveAngle(std::int8_t angle, bool down)
{
    // Worked out in int and wrapped before the cast: 88 nudged up gives 93 and becomes -90, while
    // 85 gives 90 and stays.
    int a = angle + (down ? -5 : 5);
    if (a > 90)
        a = -90;
    else if (a < -90)
        a = 90;
    return std::int8_t(a);
}

bool NudgeCurveEnd(const Score& score, int stave, int i, bool down)
{
    TScoreObject* o = ObjectPtr(score, stave, i);
    // Just an inner point, with both links set, is refused; a lone point with neither link counts
    // as an end.
    if (!o || o->typ != otCurve || (o->curve.c_rt != 0 && o->curve.c_lf != 0))
        return false;
    o->curve.cgrad = NudgedCurveAngle(o->curve.cgrad, down);
    return true;
}

bool FlipCurveSide(Score& score, int stave, int i)
{
    TScoreObject* o = ObjectPtr(score, stave, i);
    if (!o || o->typ != otCurve)
        return false;
    constexpr std::uint8_t sideBit = 4;
    // Settled once, from point i, before the walk changes any bits. A chain whose points disagree
    // therefore comes out uniform, where toggling each point would keep the difference.
    const bool set = !(o->curve.catt & sideBit);
    TStave& st = score.Stave(stave);
    Walk(st, ChainFirst(st, i), true, [&st, set](int k) {
        std::uint8_t& catt = st.objects[k].curve.catt;
        catt = std::uint8_t(set ? catt | sideBit : catt & ~sideBit);
    });
    return true;
}

void PropagateCurveGlobalFlag(TStave& stave)
{
    for (int i = 1; i <= CountOf(stave); ++i) {
        const TScoreObject& o = stave.objects[i];
        if (o.typ != otCurve || !o.has(oaGlobal))
            continue;
        // Taken both ways, so that the flag spreads from whichever point carries it. Points
        // flagged here are met again later in the outer loop, which repeats the work without
        // changing the result.
        const ByteSet chain = ChainMembersBothWays(stave, i);
        for (int k = 1; k <= CountOf(stave); ++k)
            if (chain.test(std::size_t(k)))
                stave.objects[k].set(oaGlobal, true);
    }
}

ByteSet CurvePointsToMerge(const Score& score, const EditSession& session, int& stave)
{
    ByteSet points;
    stave = 0;
    bool linked = false;
    for (int k = 1; k <= session.SelectionCount && k < int(session.Selection.size()); ++k) {
        const TSelectionEntry e = session.Selection[std::size_t(k)];
        const TStave* st = ConstStave(score, e.stave);
        // One unsuitable entry rejects the whole selection. The stave may already be set by then,
        // so callers should test the returned set before using it.
        if (!st || !IsPoint(*st, e.object) || (stave != 0 && e.stave != stave))
            return {};
        stave = e.stave;
        points.set(std::size_t(e.object));
        const TCurveData& c = st->objects[e.object].curve;
        linked = linked || c.c_lf != 0 || c.c_rt != 0;
    }
    // The count is that of the set, so a point selected twice counts once.
    if (points.count() < 2 || !linked)
        return {};
    return points;
}

void RelinkChain(TStave& stave, const ByteSet& points)
{
    int previous = 0;
    for (int i = 1; i <= CountOf(stave); ++i) {
        if (!points.test(std::size_t(i)) || !IsPoint(stave, i))
            continue;
        // The old neighbours are released first, since the links about to be overwritten are the
        // way to find them. Joining 2 and 5, where 2 led on to 3 and 5 followed 4, clears c_lf of
        // 3 and c_rt of 4, then links 2 and 5 to each other.
        if (previous != 0) {
            TCurveData& lead = stave.objects[previous].curve;
            TCurveData& follow = stave.objects[i].curve;
            // The points each led on to before let go of them.
            if (lead.c_rt != i && IsPoint(stave, lead.c_rt))
                stave.objects[lead.c_rt].curve.c_lf = 0;
            if (follow.c_lf != previous && IsPoint(stave, follow.c_lf))
                stave.objects[follow.c_lf].curve.c_rt = 0;
            lead.c_rt = std::uint8_t(i);
            follow.c_lf = std::uint8_t(previous);
        }
        previous = i;
    }
}

// ---------------------------------------------------------------------------
// Ties across systems

void ClearTieFromPrevSystem(Score& score, int stave, int p) { ClearOpenTieOn(score, PrevSystemStave(score, stave), p, true); }
void ClearTieFromNextSystem(Score& score, int stave, int p) { ClearOpenTieOn(score, NextSystemStave(score, stave), p, false); }

int FindSamePitchNeighbour(const TStave& stave, int i, int kind)
{
    if (i < 1 || i > CountOf(stave) || (kind != 1 && kind != 2))
        return 0;
    // Object i must be a note: its pitch is read without a look at its type.
    const int p = stave.objects[i].note.p;
    const int step = kind == 1 ? -1 : 1;
    // Searching outwards from i makes the first match the nearest one; rests and other objects in
    // between are passed over.
    for (int k = i + step; k >= 1 && k <= CountOf(stave); k += step)
        if (IsNonRestNote(stave.objects[k]) && stave.objects[k].note.p == p)
            return k;
    return 0;
}

void ResolveOpenTies(Score& score, const EditSession& session, int first, int last)
{
    for (int s = std::max(first, 1); s <= last && s <= score.NStaves; ++s) {
        if (!StaveExists(score, s))
            continue;
        // Packed before the search, so that the indices stored as links are those of the packed
        // stave.
        PackStave(score, session, s, false);
        TStave& st = score.Stave(s);
        for (int i = 1; i <= CountOf(st); ++i) {
            TNoteData& n = st.objects[i].note;
            if (!IsNonRestNote(st.objects[i]))
                continue;
            // With 255 in t_lf of note 7 and the nearest earlier match at 4, 4 gets t_rt 7 and 7
            // gets t_lf 4. If 4 was open to the right as well, its own turn came first and closed
            // both ends, leaving nothing to do at 7.
            if (n.t_lf == CrossSystemTie) {
                if (const int k = FindSamePitchNeighbour(st, i, 1)) {
                    st.objects[k].note.t_rt = std::uint8_t(i);
                    n.t_lf = std::uint8_t(k);
                }
            }
            if (n.t_rt == CrossSystemTie) {
                if (const int k = FindSamePitchNeighbour(st, i, 2)) {
                    st.objects[k].note.t_lf = std::uint8_t(i);
                    n.t_rt = std::uint8_t(k);
                }
            }
        }
    }
}

void RelinkTiesOfSelection(const Score& score, const EditSession& session)
{
    // Entry 0 is not used, so the last valid index is one less than the size; the smaller of the
    // two bounds holds.
    const int count = std::min<int>(int(session.SelectionCount), int(session.Selection.size()) - 1);
    for (int e = 1; e <= count; ++e) {
        const int s = session.Selection[std::size_t(e)].stave;
        const int i = session.Selection[std::size_t(e)].object;
        TScoreObject* o = ObjectPtr(score, s, i);
        if (!o || !IsNonRestNote(*o))
            continue;
        TNoteData& n = o->note;
        for (bool back : {true, false}) {
            std::uint8_t& link = back ? n.t_lf : n.t_rt;
            // A tie whose partner is selected too is left as it is, since both ends move together.
            if (link == 0 || link == CrossSystemTie || SelectionFind(session, s, link) != 0)
                continue;
            // The partner is opened first, through the opposite field, while link still holds its
            // index. For a selected note 5 with t_lf 3, t_rt of 3 becomes 255, then t_lf of 5.
            if (TScoreObject* partner = NotePtr(score, s, link))
                (back ? partner->note.t_rt : partner->note.t_lf) = CrossSystemTie;
            link = CrossSystemTie;
        }
    }
}

// ---------------------------------------------------------------------------
// Curves that stand for ties

bool BarlineBetween(const Score& score, int stave, int a, int b)
{
    if (!StaveExists(score, stave))
        return false;
    // Bar lines are looked for on the first stave of the group alone, so the answer is the same
    // for each stave of the system. The comparison is by x, as indices of different staves have no
    // common order.
    const int top = GetStaveGroup(score, stave).first;
    if (!StaveExists(score, top))
        return false;
    const int lo = std::min(a, b), hi = std::max(a, b);
    const TStave& st = score.Stave(top);
    for (int k = 1; k <= CountOf(st); ++k)
        if (st.objects[k].typ == otBarline && lo <= st.objects[k].x && st.objects[k].x <= hi)
            return true;
    return false;
}

bool ChainCrossesBarline(const Score& score, int stave, int i)
{
    const TStave* st = ConstStave(score, stave);
    if (!st || !IsPoint(*st, i))
        return false;
    return BarlineBetween(score, stave, st->objects[ChainFirst(*st, i)].x, st->objects[ChainLast(*st, i)].x);
}

bool NearNoteOrStem(int y, const TNoteData& note, int noteY, int tolerance)
{
    if (std::abs(y - noteY) <= tolerance)
        return true;
    const bool hasStem = note.d >= durMinim && note.s != stemNone && note.stemEnd.y != 0;
    if (!hasStem)
        return false;
    const std::int32_t stemY = note.stemEnd.y;   // a copy: std::min takes references, the record is packed
    // The stem gets no tolerance beyond its ends. With the head at 100, the stem end at 65 and a
    // tolerance of 10, y from 65 to 110 passes.
    return std::min(noteY, stemY) <= y && y <= std::max(noteY, stemY);
}

int NoteAtCurvePoint(const TStave& stave, int i)
{
    if (i < 1 || i > CountOf(stave))
        return 0;
    const TScoreObject& point = stave.objects[i];
    for (int j = 1; j <= CountOf(stave); ++j) {
        const TScoreObject& o = stave.objects[j];
        if (j == i || o.typ != otNote || std::abs(point.x - o.x) >= 10)
            continue;
        // Reaches past the tip of the stem, where NearNoteOrStem stops: with a stem end at 65, a
        // point at y 55 still counts.
        const bool nearStemEnd = o.note.stemEnd.y != 0 && std::abs(point.y - o.note.stemEnd.y) < 15;
        // The first match in object order wins, even if a later note lies closer.
        if (NearNoteOrStem(point.y, o.note, o.y, 10) || nearStemEnd)
            return j;
    }
    return 0;
}

bool CurveBendsUp(const TStave& stave, int i)
{
    std::vector<int> points;
    Walk(stave, ChainFirst(stave, i), true, [&points](int k) { points.push_back(k); });
    if (points.size() < 2)
        return false;
    // Summed in long long so that large coordinates cannot overflow. A smaller y is higher on the
    // page.
    const long long e = (static_cast<long long>(stave.objects[points.front()].y) + stave.objects[points.back()].y) / 2;
    if (points.size() == 2)
        return e < stave.sy;
    long long sum = 0;
    for (std::size_t k = 1; k + 1 < points.size(); ++k)
        sum += stave.objects[points[k]].y;
    // Ends at 100 and 110 give 105; inner points at 90 and 96 average 93, which is less, so the
    // curve bends up. There is at least one inner point here, so the divisor is not 0.
    return sum / static_cast<long long>(points.size() - 2) < e;
}

int ConvertCurvesToTies(Score& score, int stave, bool onlyAcrossBars)
{
    if (!StaveExists(score, stave))
        return 0;
    TStave& st = score.Stave(stave);
    int ties = 0;
    for (int i = 1; i <= CountOf(st); ++i) {
        const TScoreObject& head = st.objects[i];
        // Starting from first points that lead on to another takes each chain once and leaves
        // single points alone.
        if (head.typ != otCurve || head.curve.c_lf != 0 || head.curve.c_rt == 0)
            continue;
        if (onlyAcrossBars && !ChainCrossesBarline(score, stave, i))
            continue;
        const int a = NoteAtCurvePoint(st, i);
        const int b = NoteAtCurvePoint(st, ChainLast(st, i));
        if (a == 0 || b == 0)
            continue;
        st.objects[a].note.t_rt = std::uint8_t(b);
        st.objects[b].note.t_lf = std::uint8_t(a);
        // The bend is read from the curve's points, so this must come before DeleteChain. Clearing
        // moves no objects, so the loop index and the new links remain right.
        st.objects[b].note.t_ov = CurveBendsUp(st, i) ? 1 : 0;
        DeleteChain(st, i);
        ++ties;
    }
    return ties;
}

// ---------------------------------------------------------------------------
// Words

std::string StaveWordLower(std::uint8_t terminology) { return terminology == 1 ? "staff" : "stave"; }
// Any value other than 1 gives the British form, here and in the functions below.
std::string StaveWordCapital(std::uint8_t terminology) { return terminology == 1 ? "Staff" : "Stave"; }
std::string BarWordLower(std::uint8_t terminology) { return terminology == 1 ? "measure" : "bar"; }
std::string BarWordCapital(std::uint8_t terminology) { return terminology == 1 ? "Measure" : "Bar"; }
std::string AdviserWord(std::uint8_t terminology) { return terminology == 1 ? "Advisor" : "Adviser"; }

// ---------------------------------------------------------------------------
// Numbering

int NumberCurves(Score& score, int first, int last)
{
    // Declared outside the stave loop, so the numbers run on: after chains 1 and 2 on one stave,
    // the next stave begins with 3.
    int n = 0;
    for (int s = std::max(first, 1); s <= last && s <= score.NStaves; ++s) {
        if (!StaveExists(score, s))
            continue;
        TStave& st = score.Stave(s);
        ByteSet numbered;
        for (int k = 1; k <= CountOf(st); ++k) {
            if (st.objects[k].typ != otCurve || numbered.test(std::size_t(k)))
                continue;
            // The set holds k itself whatever its links say, so each curve point gets a number.
            // Adding it to numbered keeps the later points of the chain from starting a new one.
            const ByteSet chain = ChainMembersBothWays(st, k);
            ++n;
            for (int j = 1; j <= CountOf(st); ++j)
                if (chain.test(std::size_t(j)))
                    st.objects[j].curve.curveNo = std::int16_t(n);
            numbered |= chain;
        }
    }
    return n;
}

namespace {

// The caller's function picks the member to write, because each type keeps its number in its own
// record.
template <typename Write>
int NumberObjectsOfType(Score& score, int first, int last, int type, Write field)
{
    int n = 0;
    for (int s = std::max(first, 1); s <= last && s <= score.NStaves; ++s) {
        if (!StaveExists(score, s))
            continue;
        TStave& st = score.Stave(s);
        for (int k = 1; k <= CountOf(st); ++k)
            if (st.objects[k].typ == type)
                field(st.objects[k], std::int16_t(++n));
    }
    return n;
}

} // namespace

int NumberLines(Score& score, int first, int last)
{
    // Writing to o.line is right because the function is called just for objects whose type
    // matched.
    return NumberObjectsOfType(score, first, last, otLine, [](TScoreObject& o, std::int16_t n) { o.line.lineNo = n; });
}

int NumberHairpins(Score& score, int first, int last)
{
    return NumberObjectsOfType(score, first, last, otHairpin,
                               [](TScoreObject& o, std::int16_t n) { o.hairpin.hairpinNo = n; });
}
