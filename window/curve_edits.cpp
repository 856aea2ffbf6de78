/*
 * Edits curve points, slurs and the stave an object stands on. An edit checks its objects first,
 * then opens a transaction through OpenEdit, and gives up with the score untouched when that
 * yields nothing. Objects of a stave point to each other by one-byte indices, with 0 for no
 * neighbour, so links must be complete before packing renumbers them. Functions that return an
 * index therefore commit first and then look the object up by type and position.
 */
#include "window/curve_edits.h"

#include "layout/tie_curves.h"
#include "model/curve_chains.h"
#include "model/edit_transaction.h"
#include "model/messages.h"
#include "model/object_kinds.h"
#include "model/object_access.h"
#include "model/program_settings.h"
#include "model/records.h"
#include "model/score.h"
#include "model/text_objects.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {
namespace curve_edits_detail {

// Valid indices run from 1 to nobj. The pointer leads into the stave's own array, so it names the
// same object only until the stave is packed.
TScoreObject* At(Score& score, int stave, int index)
{
    if (!StaveExists(score, stave) || index < 1 || index > score.Stave(stave).nobj)
        return nullptr;
    return &score.Stave(stave).objects[index];
}

// Links can be passed in unchecked: 0 fails the range test in At and gives null, as does a link to
// an object of another type.
TScoreObject* CurvePoint(Score& score, int stave, int index)
{
    TScoreObject* o = At(score, stave, index);
    return o && o->typ == otCurve ? o : nullptr;
}

// The points of the curve through `index`, first to last; a chain that
// runs in a circle or off the stave ends there.
std::vector<int> Chain(Score& score, int stave, int index)
{
    // Walks left to the start, then right to collect. The 256 marks cover every value of a
    // one-byte link and stop a circle: if points 3 and 5 name each other on both sides, a walk
    // from 3 goes to 5, meets 3 again and stops, and the result is 5, 3.
    int first = index;
    std::vector<bool> seen(256, false);
    seen[std::size_t(first)] = true;
    for (TScoreObject* o = CurvePoint(score, stave, first); o && o->curve.c_lf != 0;) {
        const int previous = o->curve.c_lf;
        if (seen[previous] || !CurvePoint(score, stave, previous))
            break;
        seen[std::size_t(previous)] = true;
        first = previous;
        o = CurvePoint(score, stave, first);
    }
    std::vector<int> chain{first};
    // The way right passes the same points again, so the marks of the way left must go first.
    std::fill(seen.begin(), seen.end(), false);
    seen[std::size_t(first)] = true;
    for (TScoreObject* o = CurvePoint(score, stave, first); o && o->curve.c_rt != 0;) {
        const int next = o->curve.c_rt;
        if (seen[next] || !CurvePoint(score, stave, next))
            break;
        seen[std::size_t(next)] = true;
        chain.push_back(next);
        o = CurvePoint(score, stave, next);
    }
    return chain;
}

// What moves with an object: a curve point's whole curve, a text's
// continuation pieces; otherwise the object alone.
std::vector<int> Carried(Score& score, int stave, int index)
{
    // The index must already be known to be valid, since the type is read below without a check.
    if (CurvePoint(score, stave, index))
        return Chain(score, stave, index);
    if (IsTextPieceType(score.Stave(stave).objects[index].typ))
        return TextChainOf(score.Stave(stave), index);
    return {index};
}

std::optional<EditTransaction> OpenEdit(Score& score, EditSession& session, UndoScope scope)
{
    // A std::system_error while the transaction is being set up becomes an error box and an empty
    // result, which callers must test before they touch the score. Other exceptions pass through.
    try {
        return std::optional<EditTransaction>(std::in_place, score, session, scope);
    } catch (const std::system_error& error) {
        ErrorBox(error.what());
        return std::nullopt;
    }
}

// The object's index after packing moved it: the first of its type at its
// point.
int Find(const Score& score, int stave, const TScoreObject& o)
{
    for (int i = 1; i <= score.Stave(stave).nobj; ++i) {
        const TScoreObject& s = score.Stave(stave).objects[i];
        if (s.typ == o.typ && s.x == o.x && s.y == o.y)
            return i;
    }
    return 0;
}

std::string StaveWord(std::uint8_t terminology) { return terminology == 1 ? "staff" : "stave"; }

} // namespace curve_edits_detail
} // namespace

using namespace curve_edits_detail;

bool MergeCurves(Score& score, EditSession& session, int stave, const ByteSet& points)
{
    if (!StaveExists(score, stave) || points.count() < 2)
        return false;
    std::optional<EditTransaction> edit = OpenEdit(score, session, UndoScope::Stave(stave));
    if (!edit)
        return false;
    RelinkChain(score.Stave(stave), points);
    // Only links have changed and no object has moved, so the indices stay right and a repaint
    // will do.
    edit->Repaint(stave);
    return true;
}

bool DeleteCurve(Score& score, EditSession& session, int stave, int index)
{
    if (!CurvePoint(score, stave, index))
        return false;
    std::optional<EditTransaction> edit = OpenEdit(score, session, UndoScope::Stave(stave));
    if (!edit)
        return false;
    // Chain is evaluated once, before the first point is cleared, so the walk never depends on the
    // links of a cleared point.
    for (int point : Chain(score, stave, index))
        ClearObject(score.Stave(stave).objects[point]);
    edit->Changed(stave);
    return true;
}

int AddAnchorPoint(Score& score, EditSession& session, int stave, int index)
{
    if (!CurvePoint(score, stave, index))
        return 0;
    if (score.Stave(stave).nobj >= AddLimit) {
        ErrorBox("Stave too complex to add another anchor.");
        return 0;
    }
    std::optional<EditTransaction> edit = OpenEdit(score, session, UndoScope::Stave(stave));
    if (!edit)
        return 0;
    TStave& st = score.Stave(stave);
    TScoreObject& focus = st.objects[index];
    const int nextIndex = focus.curve.c_rt;
    // Null when the focus is the last point or its link leads to no curve point; the new point
    // then ends the curve.
    TScoreObject* next = CurvePoint(score, stave, nextIndex);
    // Starts as a full copy, so the new point takes over the y and the look of the focus point.
    TScoreObject point = focus;
    const int gap = next ? next->x - focus.x : 0;
    // From x 100, a next point at 120 gives 110, while one at 150, or none at all, gives 120.
    point.x = std::int16_t(next && gap >= 19 && gap <= 21 ? (focus.x + next->x) / 2 : focus.x + 20);
    point.curve.c_lf = std::uint8_t(index);
    point.curve.c_rt = std::uint8_t(next ? nextIndex : 0);
    // Appended before the neighbours are relinked, so a failure leaves their links as they were.
    if (!AppendObject(st, point, AddLimit))
        return 0;
    // AppendObject puts the point last, so nobj is its index until the stave is packed.
    const int added = st.nobj;
    focus.curve.c_rt = std::uint8_t(added);
    if (next)
        next->curve.c_lf = std::uint8_t(added);
    edit->Changed(stave);
    // The index in `added` may be out of date after packing, hence the commit and the search.
    edit->Commit();
    return Find(score, stave, point);
}

bool SlurNotes(Score& score, EditSession& session, int stave, int a, int b, bool over)
{
    TScoreObject* first = At(score, stave, a);
    TScoreObject* second = At(score, stave, b);
    // Accepts null, so the results of At need no test of their own.
    const auto sounding = [](const TScoreObject* o) { return o && o->typ == otNote && !o->note.rest; };
    if (a == b || !sounding(first) || !sounding(second))
        return false;
    TNoteData& A = first->note;
    TNoteData& B = second->note;
    // A slur to another note is that note's: nothing to make or remove here.
    const int partner = first->x < second->x ? A.t_rt : A.t_lf;
    // The partner is read from the side facing the other note. If a is 3 with a right link to 7
    // and b is 5, the call is refused. With equal x, a counts as the right-hand note.
    if (partner != 0 && partner != b)
        return false;
    std::optional<EditTransaction> edit = OpenEdit(score, session, UndoScope::Stave(stave));
    if (!edit)
        return false;
    // The side is kept on the right-hand note: B in the first branch, A in the others. With a slur
    // already over (1), the command for over clears both links and the flag, while the one for
    // under (0) finds a different side and changes just the flag.
    std::uint8_t ov = over ? 1 : 0;
    if (first->x < second->x) {
        if (partner == 0) {
            A.t_rt = std::uint8_t(b);
            B.t_lf = std::uint8_t(a);
        } else if (B.t_ov == ov) {
            A.t_rt = 0;
            B.t_lf = 0;
            ov = 0;
        }
        B.t_ov = ov;
    } else if (partner == 0) {
        A.t_lf = std::uint8_t(b);
        A.t_ov = ov;
        B.t_rt = std::uint8_t(a);
    } else if (A.t_ov == ov) {
        A.t_lf = 0;
        B.t_rt = 0;
        A.t_ov = 0;
    } else {
        A.t_ov = ov;
    }
    edit->Repaint(stave);
    return true;
}

bool ConvertTieOfNote(Score& score, EditSession& session, int stave, int index)
{
    if (!At(score, stave, index))
        return false;
    std::optional<EditTransaction> edit = OpenEdit(score, session, UndoScope::Stave(stave));
    if (!edit)
        return false;
    // The transaction is already open here, so a failed conversion has to cancel it.
    if (!ConvertTieToCurve(score, session, stave, index)) {
        edit->Cancel();
        return false;
    }
    edit->Changed(stave);
    // The tie's curve reaches over the staves beside it.
    edit->Repaint(std::max(stave - 1, 1), std::min(stave + 1, int(score.NStaves)));
    edit->Commit();
    return true;
}

int MoveObjectToStave(Score& score, EditSession& session, int stave, int index, int direction)
{
    if (!At(score, stave, index))
        return 0;
    // A negative direction means the stave above; anything else, 0 included, the one below.
    const int target = stave + (direction < 0 ? -1 : 1);
    const std::string staveWord = StaveWord(session.Window().Options().Terminology);
    if (!StaveExists(score, target) || score.Stave(target).pagen != score.Stave(stave).pagen) {
        ErrorBox2("Target " + staveWord + " is not on this page.", "Object not moved.");
        return 0;
    }
    const std::vector<int> carried = Carried(score, stave, index);
    // Room for the whole group is checked up front, so that a curve or text is not split between
    // two staves: three points need three free places.
    if (score.Stave(target).nobj + int(carried.size()) > AddLimit) {
        ErrorBox2("Too many objects on target " + staveWord, "Object not moved.");
        return 0;
    }
    std::optional<EditTransaction> edit =
        OpenEdit(score, session, UndoScope::Staves(std::min(stave, target), std::max(stave, target)));
    if (!edit)
        return 0;
    TStave& from = score.Stave(stave);
    TStave& to = score.Stave(target);
    // The links among the objects carried follow them to their new
    // places; links to anything left behind are dropped.
    // The room was checked above.
    std::array<std::uint8_t, 256> moved{};
    // Maps old indices to new ones before anything is copied, because a link may lead to an object
    // that comes later. With 12 objects on the target, 4, 7 and 9 become 13, 14 and 15; a link to
    // 5, which stays behind, finds 0.
    int next = to.nobj;
    for (int i : carried)
        moved[std::size_t(i)] = std::uint8_t(++next);
    // Kept for the final search, since the original is cleared in the loop.
    const TScoreObject object = from.objects[index];
    for (int i : carried) {
        TScoreObject copy = from.objects[i];
        // Kinds without links of their own have no such function.
        if (const auto copyLinks = ObjectKind(copy.typ).copyLinks)
            copyLinks(copy, moved.data());
        // The order of appending must match the order of numbering above, or the new links would
        // name the wrong objects.
        if (!AppendObject(to, copy, AddLimit))
            break;
        // Cleared after its copy has found a place, so the object is never missing from both
        // staves.
        ClearObject(from.objects[i]);
    }
    edit->Changed(std::min(stave, target), std::max(stave, target));
    edit->Commit();
    return Find(score, target, object);
}
