/*
 * Checks and carries out the merging of bars between two selected rests. The merge first has
 * CanMergeToMultiBarRest put the two entries in score order and look for notes in the way, and
 * meets its other refusals before it opens the transaction. Inside the transaction the order
 * matters: bar numbers are read while both bar lines still stand, deleting staves shifts the
 * numbers of those below, and deleting spans makes object indexes stale. What follows the second
 * rest's bar either is copied onto the first system or stays as a system of its own. Bars are
 * renumbered at commit.
 */
#include "layout/multibar_rests.h"

#include "layout/bar_numbers.h"
#include "layout/pagination.h"
#include "layout/reflow_edits.h"
#include "layout/stave_starts.h"
#include "layout/x_to_time.h"
#include "model/horizontal_measures.h"
#include "model/block_state.h"
#include "model/blocks.h"
#include "model/edit_transaction.h"
#include "model/groups.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/object_queries.h"
#include "model/primitives.h"
#include "model/score_window.h"
#include "model/selection.h"
#include "model/selection_building.h"
#include "model/stave_moves.h"
#include "model/symbols.h"

#include <algorithm>
#include <vector>

const char* const OtherNotesBetweenRests =
    "There are other notes than simple full bar rests between the two rests.\n\nOperation cannot be performed.";

namespace {

const char* const NoBarlineAfterFirst = "No terminating barline found after 1st selected object.";
const char* const NoBarlineAfterSecond = "No terminating barline found after 2nd selected object.";
const char* const NoRoomText = "This copy operation would give too many objects on the target stave.\nCannot comply.";
const char* const RenumberPrefix =
    "A barline renumber was performed following the merging of rests and it was found that ";

bool IsWholeBarRest(const Score& score, const TScoreObject& o)
{
    return o.typ == otNote && o.note.rest && o.note.d == score.ScoreSettings.fullbarrest && o.note.dots == 0;
}

// Null gives false, so the result of ObjectPtr can be passed in unchecked.
bool IsRestForMerging(const Score& score, const TScoreObject* o)
{
    return o && (IsWholeBarRest(score, *o) || IsMultiBarRest(*o));
}

bool SystemHasPlainNote(const Score& score, StaveRange system, int x1, int x2)
{
    for (int n = system.first; n <= system.last; ++n)
        if (HasPlainNoteInRange(score, n, x1, x2))
            return true;
    return false;
}

// The index of the first bar line after object i in object order; 0 when
// none.
int BarlineAfter(const Score& score, int stave, int i)
{
    const TStave& s = score.Stave(stave);
    for (int k = i + 1; k <= ObjectCount(s); ++k)
        if (s.objects[k].typ == otBarline)
            return k;
    return 0;
}

// x of the bar line that ends the selected rest's bar, or `otherwise`.
int BarEndX(const Score& score, TSelectionEntry e, int otherwise)
{
    const int b = BarlineAfter(score, e.stave, e.object);
    return b ? score.Stave(e.stave).objects[b].x : otherwise;
}

// Selection entries count from 1; slot 0 of the vector is not used here, which is why two entries
// need a vector of at least three.
TSelectionEntry Entry(EditSession& session, int k)
{
    return session.Selection[std::size_t(k)];
}

bool Before(TSelectionEntry a, TSelectionEntry b)
{
    return a.stave < b.stave || (a.stave == b.stave && a.object < b.object);
}

// The objects of a stave whose x lies in x1..x2; on stave `own` the objects
// with an index in i1..i2 instead.
TObjectSet SpanOf(const Score& score, int stave, int x1, int x2, int own, int i1, int i2)
{
    TObjectSet set;
    const TStave& s = score.Stave(stave);
    for (int i = 1; i <= ObjectCount(s); ++i) {
        // The selected rest's own stave is cut by index, so an object sharing the bar line's x
        // still falls on the right side of the cut. The other staves have no such index and go by
        // x.
        const bool in = stave == own ? i >= i1 && i <= i2 : s.objects[i].x >= x1 && s.objects[i].x <= x2;
        if (in && s.objects[i].typ != otNothing)
            set.set(std::size_t(i));
    }
    return set;
}

// Stave 1 keeps its immobile full texts.
void DeleteSpan(Score& score, const EditSession& session, int stave, const TObjectSet& set)
{
    if (stave == 1)
        DeleteObjectSetKeepTexts(score, session, stave, set);
    else
        DeleteObjectSet(score, session, stave, set);
}

// Deletes the staves of first..last, the last first.
void DeleteStaves(Score& score, EditSession& session, int first, int last)
{
    // Each deletion moves the staves below up by one number, so going downwards keeps the numbers
    // still to come valid: for 3..5 it deletes 5, 4, 3. Nothing happens when last is less than
    // first.
    for (int n = last; n >= first; --n)
        DeleteStaveAndRepaginate(score, session, n);
}

} // namespace

bool TwoSelectedForMerge(const Score& score, EditSession& session)
{
    if (session.SelectionCount != 2)
        return false;
    return IsRestForMerging(score, ObjectPtr(score, Entry(session, 1).stave, Entry(session, 1).object))
           && IsRestForMerging(score, ObjectPtr(score, Entry(session, 2).stave, Entry(session, 2).object));
}

bool CanMergeToMultiBarRest(const Score& score, EditSession& session)
{
    if (session.SelectionCount < 2 || session.Selection.size() < 3)
        return false;
    // The swap stays in the session even when the answer is false.
    if (Before(Entry(session, 2), Entry(session, 1)))
        std::swap(session.Selection[1], session.Selection[2]);
    const TSelectionEntry e1 = Entry(session, 1), e2 = Entry(session, 2);
    const TScoreObject* o1 = ObjectPtr(score, e1.stave, e1.object);
    const TScoreObject* o2 = ObjectPtr(score, e2.stave, e2.object);
    if (!o1 || !o2)
        return false;
    const int x1 = o1->x, x2 = o2->x;
    const StaveRange sys1 = GetStaveGroup(score, e1.stave), sys2 = GetStaveGroup(score, e2.stave);

    // The selected stave must be free of notes from rest to rest, the others only where they lose
    // bars. With rests at x 100 and 300 and bar lines at 150 and 350, the own stave is checked
    // over 100..300 and the others over 151..350, so notes in their first bar do no harm.
    if (e1.stave == e2.stave) {
        if (HasPlainNoteInRange(score, e1.stave, x1, x2))
            return false;
        // The other staves lose the bars after the first rest's bar.
        const int from = BarEndX(score, e1, x1) + 1;
        const int to = BarEndX(score, e2, x2);
        for (int n = sys1.first; n <= sys1.last; ++n)
            if (n != e1.stave && HasPlainNoteInRange(score, n, from, to))
                return false;
        return true;
    }
    // The merge pairs the staves of the two systems by position, which needs equal stave counts.
    if (sys1 == sys2 || sys1.last - sys1.first != sys2.last - sys2.first)
        return false;
    // Across systems the first rest's own bar counts too: a plain note at or right of x1 on any
    // stave of the first system refuses the merge.
    if (SystemHasPlainNote(score, sys1, x1, score.Stave(e1.stave).maxx))
        return false;
    // The other staves are checked through the closing bar line, because their objects up to it
    // are deleted; the selected stave is checked up to its rest.
    const int end2 = std::max(x2, BarEndX(score, e2, x2));
    for (int n = sys2.first; n <= sys2.last; ++n)
        if (HasPlainNoteInRange(score, n, score.Stave(e2.stave).minx, n == e2.stave ? x2 : end2))
            return false;
    // Staves between the two systems are deleted whole, so a note anywhere on them refuses the
    // merge. Adjacent systems skip this loop.
    for (int n = sys1.last + 1; n < sys2.first; ++n)
        if (HasPlainNoteInRange(score, n, score.Stave(n).minx, score.Stave(n).maxx))
            return false;
    return true;
}

bool MergeToMultiBarRest(Score& score, EditSession& session, const XToTimeQuery& times)
{
    if (!CanMergeToMultiBarRest(score, session)) {
        ErrorBox(OtherNotesBetweenRests);
        return false;
    }
    SortSelectionByStaveX(score, session);
    TSelectionEntry e1 = Entry(session, 1), e2 = Entry(session, 2);
    // CanMergeToMultiBarRest falls back on the rest's own x when a bar line is missing. Here both
    // bar lines must exist, since they give the cuts and the bar count.
    const int b1 = BarlineAfter(score, e1.stave, e1.object);
    if (!b1) {
        ErrorBox(NoBarlineAfterFirst);
        return false;
    }
    const int b2 = BarlineAfter(score, e2.stave, e2.object);
    if (!b2) {
        ErrorBox(NoBarlineAfterSecond);
        return false;
    }
    const int bx1 = score.Stave(e1.stave).objects[b1].x;
    const int bx2 = score.Stave(e2.stave).objects[b2].x;
    const StaveRange sys1 = GetStaveGroup(score, e1.stave);
    const StaveRange sys2 = GetStaveGroup(score, e2.stave);
    const bool sameStave = e1.stave == e2.stave;
    // What remains of the second system keeps its x, so it can join only if it starts no further
    // left than the end of the first rest's bar. With bx1 at 200, a bx2 of 350 joins; a bx2 of 120
    // would land on the kept bar, so the second system stays.
    const bool joins = !sameStave && bx2 >= bx1;

    // The rest of the second system lands on the first one's staves: each
    // must have room for it before anything changes.
    if (joins) {
        for (int p = 0; p <= sys1.last - sys1.first; ++p) {
            const int i = sys1.first + p, j = sys2.first + p;
            // Objects left on the receiving stave once everything after its first bar line is
            // gone; the next line counts those that follow the second bar line on the paired
            // stave.
            const int kept = ObjectCount(score.Stave(i)) - int(SpanOf(score, i, bx1 + 1, INT16_MAX, e1.stave, b1 + 1, 255).count());
            const int coming = ObjectCount(score.Stave(j)) - int(SpanOf(score, j, INT16_MIN, bx2, e2.stave, 1, b2).count());
            if (kept + coming > AddLimit) {
                ErrorBox(NoRoomText);
                return false;
            }
        }
    }

    EditTransaction edit(score, session, UndoScope::WholeScore(score));
    TScoreObject& first = score.Stave(e1.stave).objects[e1.object];
    const int firstCount = IsMultiBarRest(first) ? MultiRestBarCount(score, e1.stave, e1.object) : 1;
    TBarlineData& bar1 = score.Stave(e1.stave).objects[b1].barline;
    const TBarlineData& bar2 = score.Stave(e2.stave).objects[b2].barline;
    const int firstBar = int(bar1.bn) - firstCount;
    const int count = int(bar2.bn) - firstBar;
    // The first bar line now closes the whole run, so it takes the type of the second one, which
    // is deleted below.
    bar1.btyp = bar2.btyp;

    const int between = sys2.first - sys1.last - 1;
    if (between > 0) {
        DeleteStaves(score, session, sys1.last + 1, sys2.first - 1);
        e2.stave = std::uint16_t(e2.stave - between);
    }
    // The second system after the deletion: with systems 1..2 and 7..8, four staves go and it
    // becomes 3..4. On one stave `between` is negative and this range is not used.
    const StaveRange second{std::uint16_t(sys2.first - between), std::uint16_t(sys2.last - between)};

    const TStave& own = score.Stave(e1.stave);
    // Halfway between the bar lines around the rest, plus 2: bar lines at 100 and 300 give 202. It
    // is worked out before first.x changes.
    const int middle = (StaveBarlineAtOrAfter(own, first.x) + StaveBarlineAtOrBefore(own, first.x)) / 2 + 2;
    first.typ = otSymbolRow;
    first.sy = SymMultiBarRest;
    first.gaset = 0;
    first.row.rot = 0;
    first.row.rep = 0;
    first.row.spare = std::uint16_t(std::clamp(count, 0, 65535));
    first.x = std::int16_t(middle);

    if (sameStave) {
        // The first bar line stays and the second goes, along with the second rest.
        for (int n = sys1.first; n <= sys1.last; ++n)
            DeleteSpan(score, session, n, SpanOf(score, n, bx1 + 1, bx2, e1.stave, b1 + 1, b2));
    } else {
        for (int p = 0; p <= sys1.last - sys1.first; ++p) {
            const int i = sys1.first + p, j = second.first + p;
            // The marking has to come before the span deletions below, while the line start
            // objects are still in place.
            if (!joins)
                MarkLinestartObjects(score.Stave(j));
            DeleteSpan(score, session, i, SpanOf(score, i, bx1 + 1, INT16_MAX, e1.stave, b1 + 1, 255));
            const TObjectSet opening = SpanOf(score, j, INT16_MIN, bx2, e2.stave, 1, b2);
            if (joins)
                DeleteObjectSet(score, session, j, opening);
            else
                DeleteObjectSetUnflagged(score, session, j, opening);
        }
        if (joins) {
            session.BlockFirstStave = second.first;
            session.BlockLastStave = second.last;
            session.TargetFirstStave = sys1.first;
            session.TargetLastStave = sys1.last;
            // Block and target share the same left x, so the remainder is copied straight up to
            // the first system without a sideways shift.
            session.BlockTopLeft = {bx2 - 1, score.Stave(second.first).sy - 40};
            session.BlockBottomRight = {score.Stave(second.first).maxx, score.Stave(second.last).sy + 40};
            session.TargetTopLeft = {bx2 - 1, score.Stave(sys1.first).sy - 40};
            session.TargetBottomRight = {score.Stave(sys1.first).maxx, score.Stave(sys1.last).sy + 40};
            // The opening bars are already deleted, so the full x range selects just the
            // remainder. The source staves may go only after the copy.
            SelectStavesXRange(score, session, second.first, second.last, INT16_MIN, INT16_MAX);
            CopyBlock(score, session, edit, true, false, false);
            DeleteStaves(score, session, second.first, second.last);
        }
    }
    // The deletions have made the entries' object indexes stale.
    session.SelectionCount = 0;
    if (session.CurStave > score.NStaves)
        session.CurStave = score.NStaves;

    edit.Changed(1, score.NStaves);
    edit.ChangedPage();
    // The captures by reference hold because Commit runs before this function returns.
    edit.AtCommit([&score, &session, &times] {
        RenumberBars(score, session, times, 1, score.NStaves, score.Stave(1).sbarn, RenumberPrefix, false, 0, 0, false,
                     score.ScoreSettings.barnumtype, score.ScoreSettings.barnumfreq);
    });
    edit.Commit();
    return true;
}

int StaveBarlineAtOrBefore(const TStave& stave, int x)
{
    int found = stave.minx;
    for (int i = 1; i <= ObjectCount(stave); ++i) {
        const TScoreObject& o = stave.objects[i];
        // Stopping here relies on the objects standing in x order.
        if (o.x > x)
            break;
        if (o.typ == otBarline)
            found = o.x;
    }
    return found;
}

int StaveBarlineAtOrAfter(const TStave& stave, int x)
{
    int found = stave.maxx;
    // Walking from the right, the last bar line met is the nearest one. A bar line exactly at x is
    // found by this function and by StaveBarlineAtOrBefore alike.
    for (int i = ObjectCount(stave); i >= 1; --i) {
        const TScoreObject& o = stave.objects[i];
        if (o.x < x)
            break;
        if (o.typ == otBarline)
            found = o.x;
    }
    return found;
}

void DeleteStaveAndRepaginate(Score& score, EditSession& session, int n)
{
    if (n < 1 || n > score.NStaves)
        return;
    // The shift below is a difference of two staves' heights, so they must first stand on a common
    // page.
    StackStavesOnOnePage(score);
    if (n < score.NStaves) {
        // Taken before the slots move. With miny 100 and 160 the shift is -60; it applies to every
        // stave below, so their distances from each other stay the same.
        const std::int32_t d = score.Stave(n).miny - score.Stave(n + 1).miny;
        for (int j = n + 1; j <= score.NStaves; ++j) {
            score.Staves[j - 1] = std::move(score.Staves[j]);
            MoveStaveBy(score, j - 1, d);
        }
    } else {
        score.Staves[n].reset();
    }
    --score.NStaves;
    if (score.NStaves > 0)
        PaginateSystems(score, session, session.Window().PageImageHeight());
}
