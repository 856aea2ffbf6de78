#include "model/curves_to_ties.h"

#include "model/primitives.h"
#include "model/score.h"

#include <algorithm>
#include <cstdlib>

namespace {

// How far a curve's end may lie from the note it belongs to.
constexpr int NearDistance = 10;

bool IsPlainNote(const TScoreObject& o) { return o.typ == otNote && !o.note.rest; }

bool NearPoint(const TScoreObject& o, int px, int py, int d)
{
    return std::abs(o.x - px) <= d && std::abs(o.y - py) <= d;
}

// The notes (not rests) near the point; objects are in x order, so the scan
// ends at the first one beyond px + d.
ByteSet NotesNearPoint(const TStave& stave, int px, int py, int d)
{
    ByteSet set;
    const int count = std::min<int>(stave.nobj, MaxObjects);
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = stave.objects[i];
        if (o.x > px + d)
            break;
        if (IsPlainNote(o) && NearPoint(o, px, py, d))
            set.set(std::size_t(i));
    }
    return set;
}

int NoteNearPoint(const TStave& stave, int px, int py, int d, int pitch)
{
    const int count = std::min<int>(stave.nobj, MaxObjects);
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = stave.objects[i];
        if (o.x > px + d)
            break;
        if (IsPlainNote(o) && NearPoint(o, px, py, d) && o.note.p == pitch)
            return i;
    }
    return 0;
}

bool SamePitchNoteBetween(const TStave& stave, int a, int b, int pitch)
{
    for (int i = std::max(a, 1); i <= b && i <= MaxObjects; ++i)
        if (IsPlainNote(stave.objects[i]) && stave.objects[i].note.p == pitch)
            return true;
    return false;
}

bool IsCurveAt(const TStave& stave, int i)
{
    return i >= 1 && i <= std::min<int>(stave.nobj, MaxObjects) && stave.objects[i].typ == otCurve;
}

// The last point of the chain from j, or the first object on the way that
// is not a curve point. A chain that loops gives the point where it closes.
int ChainEnd(const TStave& stave, int j)
{
    ByteSet met;
    int cur = j;
    while (IsCurveAt(stave, cur) && !met.test(std::size_t(cur))) {
        met.set(std::size_t(cur));
        int next = stave.objects[cur].curve.c_rt;
        if (next == 0)
            break;
        cur = next;
    }
    return cur;
}

void ClearChain(TStave& stave, int j)
{
    ByteSet met;
    for (int cur = j; IsCurveAt(stave, cur) && !met.test(std::size_t(cur));) {
        met.set(std::size_t(cur));
        int next = stave.objects[cur].curve.c_rt;
        ClearObject(stave.objects[cur]);
        cur = next;
    }
}

} // namespace

int CurvesToTies(Score& score, const EditSession& session, int s, bool /*report*/)
{
    TStave* stave = StaveAt(score, s);
    if (!stave)
        return 0;
    TStave& st = *stave;
    const int count = std::min<int>(st.nobj, MaxObjects);
    int ties = 0;
    for (int j = 1; j <= count; ++j) {
        const TScoreObject& start = st.objects[j];
        if (start.typ != otCurve || start.curve.c_rt == 0 || start.curve.c_lf != 0)
            continue;
        const ByteSet near = NotesNearPoint(st, start.x, start.y, NearDistance);
        for (int k = 1; k <= count; ++k) {
            if (!near.test(std::size_t(k)))
                continue;
            // The chain may have been turned into a tie for an earlier note.
            if (!IsCurveAt(st, j))
                break;
            const int e = ChainEnd(st, j);
            if (!IsCurveAt(st, e))
                continue;
            const int pitch = st.objects[k].note.p;
            const int a = NoteNearPoint(st, st.objects[e].x, st.objects[e].y, NearDistance, pitch);
            if (a == 0 || a == k || SamePitchNoteBetween(st, k + 1, a - 1, pitch))
                continue;
            const int second = st.objects[j].curve.c_rt;
            const bool overhand = IsCurveAt(st, second) && st.objects[second].y < st.objects[j].y;
            st.objects[k].note.t_rt = std::uint8_t(a);
            st.objects[a].note.t_lf = std::uint8_t(k);
            st.objects[a].note.t_ov = overhand ? 1 : 0;
            ClearChain(st, j);
            ++ties;
        }
    }
    if (ties > 0)
        StaveRefresh(score, session, s);
    return ties;
}
