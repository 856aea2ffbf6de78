#include "layout/multibar_rests.h"

#include "layout/bar_numbers.h"
#include "layout/pagination.h"
#include "layout/reflow_edits.h"
#include "layout/stave_starts.h"
#include "layout/x_to_time.h"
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

int ObjectCount(const TStave& s)
{
    return std::min<int>(s.nobj, MaxObjects);
}

bool IsWholeBarRest(const TScoreObject& o)
{
    return o.typ == otNote && o.note.rest && o.note.d == ScoreSettings.fullbarrest && o.note.dots == 0;
}

bool IsMultiRest(const TScoreObject& o)
{
    return o.typ == otSymbolRow && o.sy == SymMultiBarRest;
}

bool IsRestForMerging(const TScoreObject* o)
{
    return o && (IsWholeBarRest(*o) || IsMultiRest(*o));
}

bool SystemHasPlainNote(StaveRange system, int x1, int x2)
{
    for (int n = system.first; n <= system.last; ++n)
        if (HasPlainNoteInRange(n, x1, x2))
            return true;
    return false;
}

// The index of the first bar line after object i in object order; 0 when
// none.
int BarlineAfter(int stave, int i)
{
    const TStave& s = Stave(stave);
    for (int k = i + 1; k <= ObjectCount(s); ++k)
        if (s.objects[k].typ == otBarline)
            return k;
    return 0;
}

// x of the bar line that ends the selected rest's bar, or `otherwise`.
int BarEndX(TSelectionEntry e, int otherwise)
{
    const int b = BarlineAfter(e.stave, e.object);
    return b ? Stave(e.stave).objects[b].x : otherwise;
}

TSelectionEntry Entry(int k)
{
    return Selection[std::size_t(k)];
}

bool Before(TSelectionEntry a, TSelectionEntry b)
{
    return a.stave < b.stave || (a.stave == b.stave && a.object < b.object);
}

// The objects of a stave whose x lies in x1..x2; on stave `own` the objects
// with an index in i1..i2 instead.
TObjectSet SpanOf(int stave, int x1, int x2, int own, int i1, int i2)
{
    TObjectSet set;
    const TStave& s = Stave(stave);
    for (int i = 1; i <= ObjectCount(s); ++i) {
        const bool in = stave == own ? i >= i1 && i <= i2 : s.objects[i].x >= x1 && s.objects[i].x <= x2;
        if (in && s.objects[i].typ != otNothing)
            set.set(std::size_t(i));
    }
    return set;
}

// Stave 1 keeps its immobile full texts.
void DeleteSpan(int stave, const TObjectSet& set)
{
    if (stave == 1)
        DeleteObjectSetKeepTexts(TheScore, TheSession, stave, set);
    else
        DeleteObjectSet(TheScore, TheSession, stave, set);
}

// Deletes the staves of first..last, the last first.
void DeleteStaves(int first, int last)
{
    for (int n = last; n >= first; --n)
        DeleteStaveAndRepaginate(n);
}

} // namespace

bool TwoSelectedForMerge()
{
    if (SelectionCount != 2)
        return false;
    return IsRestForMerging(ObjectPtr(TheScore, Entry(1).stave, Entry(1).object))
           && IsRestForMerging(ObjectPtr(TheScore, Entry(2).stave, Entry(2).object));
}

bool CanMergeToMultiBarRest()
{
    if (SelectionCount < 2 || Selection.size() < 3)
        return false;
    if (Before(Entry(2), Entry(1)))
        std::swap(Selection[1], Selection[2]);
    const TSelectionEntry e1 = Entry(1), e2 = Entry(2);
    const TScoreObject* o1 = ObjectPtr(TheScore, e1.stave, e1.object);
    const TScoreObject* o2 = ObjectPtr(TheScore, e2.stave, e2.object);
    if (!o1 || !o2)
        return false;
    const int x1 = o1->x, x2 = o2->x;
    const StaveRange sys1 = GetStaveGroup(TheScore, e1.stave), sys2 = GetStaveGroup(TheScore, e2.stave);

    if (e1.stave == e2.stave) {
        if (HasPlainNoteInRange(e1.stave, x1, x2))
            return false;
        // The other staves lose the bars after the first rest's bar.
        const int from = BarEndX(e1, x1) + 1;
        const int to = BarEndX(e2, x2);
        for (int n = sys1.first; n <= sys1.last; ++n)
            if (n != e1.stave && HasPlainNoteInRange(n, from, to))
                return false;
        return true;
    }
    if (sys1 == sys2 || sys1.last - sys1.first != sys2.last - sys2.first)
        return false;
    if (SystemHasPlainNote(sys1, x1, Stave(e1.stave).maxx))
        return false;
    const int end2 = std::max(x2, BarEndX(e2, x2));
    for (int n = sys2.first; n <= sys2.last; ++n)
        if (HasPlainNoteInRange(n, Stave(e2.stave).minx, n == e2.stave ? x2 : end2))
            return false;
    for (int n = sys1.last + 1; n < sys2.first; ++n)
        if (HasPlainNoteInRange(n, Stave(n).minx, Stave(n).maxx))
            return false;
    return true;
}

bool MergeToMultiBarRest(const XToTimeQuery& times)
{
    if (!CanMergeToMultiBarRest()) {
        ErrorBox(OtherNotesBetweenRests);
        return false;
    }
    SortSelectionByStaveX(TheScore, TheSession);
    TSelectionEntry e1 = Entry(1), e2 = Entry(2);
    const int b1 = BarlineAfter(e1.stave, e1.object);
    if (!b1) {
        ErrorBox(NoBarlineAfterFirst);
        return false;
    }
    const int b2 = BarlineAfter(e2.stave, e2.object);
    if (!b2) {
        ErrorBox(NoBarlineAfterSecond);
        return false;
    }
    const int bx1 = Stave(e1.stave).objects[b1].x;
    const int bx2 = Stave(e2.stave).objects[b2].x;
    const StaveRange sys1 = GetStaveGroup(TheScore, e1.stave);
    const StaveRange sys2 = GetStaveGroup(TheScore, e2.stave);
    const bool sameStave = e1.stave == e2.stave;
    const bool joins = !sameStave && bx2 >= bx1;

    // The rest of the second system lands on the first one's staves: each
    // must have room for it before anything changes.
    if (joins) {
        for (int p = 0; p <= sys1.last - sys1.first; ++p) {
            const int i = sys1.first + p, j = sys2.first + p;
            const int kept = ObjectCount(Stave(i)) - int(SpanOf(i, bx1 + 1, INT16_MAX, e1.stave, b1 + 1, 255).count());
            const int coming = ObjectCount(Stave(j)) - int(SpanOf(j, INT16_MIN, bx2, e2.stave, 1, b2).count());
            if (kept + coming > AddLimit) {
                ErrorBox(NoRoomText);
                return false;
            }
        }
    }

    EditTransaction edit(TheScore, TheSession, UndoScope::WholeScore(TheScore));
    TScoreObject& first = Stave(e1.stave).objects[e1.object];
    const int firstCount = IsMultiRest(first) ? MultiRestBarCount(TheScore, e1.stave, e1.object) : 1;
    TBarlineData& bar1 = Stave(e1.stave).objects[b1].barline;
    const TBarlineData& bar2 = Stave(e2.stave).objects[b2].barline;
    const int firstBar = int(bar1.bn) - firstCount;
    const int count = int(bar2.bn) - firstBar;
    bar1.btyp = bar2.btyp;

    const int between = sys2.first - sys1.last - 1;
    if (between > 0) {
        DeleteStaves(sys1.last + 1, sys2.first - 1);
        e2.stave = std::uint16_t(e2.stave - between);
    }
    const StaveRange second{std::uint16_t(sys2.first - between), std::uint16_t(sys2.last - between)};

    const TStave& own = Stave(e1.stave);
    const int middle = (StaveBarlineAtOrAfter(own, first.x) + StaveBarlineAtOrBefore(own, first.x)) / 2 + 2;
    first.typ = otSymbolRow;
    first.sy = SymMultiBarRest;
    first.gaset = 0;
    first.row.rot = 0;
    first.row.rep = 0;
    first.row.spare = std::uint16_t(std::clamp(count, 0, 65535));
    first.x = std::int16_t(middle);

    if (sameStave) {
        for (int n = sys1.first; n <= sys1.last; ++n)
            DeleteSpan(n, SpanOf(n, bx1 + 1, bx2, e1.stave, b1 + 1, b2));
    } else {
        for (int p = 0; p <= sys1.last - sys1.first; ++p) {
            const int i = sys1.first + p, j = second.first + p;
            if (!joins)
                MarkLinestartObjects(Stave(j));
            DeleteSpan(i, SpanOf(i, bx1 + 1, INT16_MAX, e1.stave, b1 + 1, 255));
            const TObjectSet opening = SpanOf(j, INT16_MIN, bx2, e2.stave, 1, b2);
            if (joins)
                DeleteObjectSet(TheScore, TheSession, j, opening);
            else
                DeleteObjectSetUnflagged(TheScore, TheSession, j, opening);
        }
        if (joins) {
            BlockFirstStave = second.first;
            BlockLastStave = second.last;
            TargetFirstStave = sys1.first;
            TargetLastStave = sys1.last;
            BlockTopLeft = {bx2 - 1, Stave(second.first).sy - 40};
            BlockBottomRight = {Stave(second.first).maxx, Stave(second.last).sy + 40};
            TargetTopLeft = {bx2 - 1, Stave(sys1.first).sy - 40};
            TargetBottomRight = {Stave(sys1.first).maxx, Stave(sys1.last).sy + 40};
            SelectStavesXRange(TheScore, TheSession, second.first, second.last, INT16_MIN, INT16_MAX);
            CopyBlock(TheScore, TheSession, edit, true, false, false);
            DeleteStaves(second.first, second.last);
        }
    }
    SelectionCount = 0;
    if (CurStave > NStaves)
        CurStave = NStaves;

    edit.Changed(1, NStaves);
    edit.ChangedPage();
    edit.AtCommit([&times] {
        RenumberBars(times, 1, NStaves, Stave(1).sbarn, RenumberPrefix, false, 0, 0, false,
                     ScoreSettings.barnumtype, ScoreSettings.barnumfreq);
    });
    edit.Commit();
    return true;
}

int StaveBarlineAtOrBefore(const TStave& stave, int x)
{
    int found = stave.minx;
    for (int i = 1; i <= ObjectCount(stave); ++i) {
        const TScoreObject& o = stave.objects[i];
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
    for (int i = ObjectCount(stave); i >= 1; --i) {
        const TScoreObject& o = stave.objects[i];
        if (o.x < x)
            break;
        if (o.typ == otBarline)
            found = o.x;
    }
    return found;
}

void DeleteStaveAndRepaginate(int n)
{
    if (n < 1 || n > NStaves)
        return;
    StackStavesOnOnePage();
    if (n < NStaves) {
        const std::int32_t d = Stave(n).miny - Stave(n + 1).miny;
        for (int j = n + 1; j <= NStaves; ++j) {
            Staves[j - 1] = std::move(Staves[j]);
            MoveStaveBy(TheScore, j - 1, d);
        }
    } else {
        Staves[n].reset();
    }
    --NStaves;
    if (NStaves > 0)
        PaginateSystems(ScoreWin().PageImageHeight());
}
