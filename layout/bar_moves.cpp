#include "layout/bar_moves.h"

#include "layout/bar_numbers.h"
#include "layout/justify.h"
#include "layout/neaten.h"
#include "layout/x_to_time.h"
#include "model/block_state.h"
#include "model/blocks.h"
#include "model/curve_chains.h"
#include "model/edit_transaction.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/messages.h"
#include "model/musical_state.h"
#include "model/object_access.h"
#include "model/object_queries.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/selection.h"
#include "model/selection_building.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

const char* const MoveRefused = "Move not performed";
const char* const NoBarsDown = "No clearly defined bars found in this system";
const char* const NoBarsUp = "No clear bars found in this system";
const char* const UnpairedSystems = "The two systems do not have the same number of staves";
const char* const NoRoomText = "This copy operation would give too many objects on the target stave.\nCannot comply.";

int ObjectCount(const TStave& s)
{
    return std::min<int>(s.nobj, MaxObjects);
}

std::int16_t ClampX(long long x)
{
    return std::int16_t(std::clamp<long long>(x, INT16_MIN, INT16_MAX));
}

bool HasBarline(const TStave& s)
{
    for (int i = 1; i <= ObjectCount(s); ++i)
        if (s.objects[i].typ == otBarline)
            return true;
    return false;
}

// Every object of staves first..last standing at or right of fromX moves
// by dx; texts without a place of their own and immobile texts stay.
void ShiftStaves(int first, int last, int fromX, int dx)
{
    for (int s = first; s <= last; ++s) {
        TStave& st = Stave(s);
        for (int i = 1; i <= ObjectCount(st); ++i) {
            TScoreObject& o = st.objects[i];
            if (o.typ == otNothing || o.x < fromX || IsUnselectableText(o) || IsImmobileText(o))
                continue;
            o.x = ClampX(static_cast<long long>(o.x) + dx);
        }
    }
}

// Whether every stave of `to` can take the objects of its partner in
// `from` that lie in x1..x2, and `extra` more objects on its top stave.
bool ReceiversHaveRoom(StaveRange from, StaveRange to, int x1, int x2, int extra)
{
    // Counted through the selection the move will make; the user's own
    // selection is put back, so that a refusal leaves it as it was.
    const std::vector<TSelectionEntry> selection = Selection;
    const int selected = SelectionCount;
    SelectStavesXRange(TheScore, TheSession, from.first, from.last, x1, x2);
    std::vector<int> moving(std::size_t(from.last - from.first + 1), 0);
    for (int k = 1; k <= SelectionCount; ++k)
        ++moving[std::size_t(Selection[std::size_t(k)].stave - from.first)];
    Selection = selection;
    SelectionCount = selected;
    for (int s = from.first; s <= from.last; ++s) {
        const int partner = to.first + (s - from.first);
        const int added = moving[std::size_t(s - from.first)] + (partner == to.first ? extra : 0);
        if (Stave(partner).nobj + added > AddLimit)
            return false;
    }
    return true;
}

bool SystemsPair(StaveRange a, StaveRange b)
{
    if (a.last - a.first == b.last - b.first)
        return true;
    ErrorBox2(UnpairedSystems, MoveRefused);
    return false;
}

// Selects the objects of `from` in x1..x2 and moves them onto the partner
// staves of `to`, dx further right; ties to notes left behind are opened.
void MoveBar(EditTransaction& edit, StaveRange from, StaveRange to, int x1, int x2, int dx)
{
    BlockFirstStave = from.first;
    BlockLastStave = from.last;
    TargetFirstStave = to.first;
    TargetLastStave = to.last;
    BlockTopLeft = {x1, Stave(from.first).miny};
    BlockBottomRight = {x2, Stave(from.last).maxy};
    TargetTopLeft = {x1 + dx, Stave(to.first).miny};
    TargetBottomRight = {x2 + dx, Stave(to.last).maxy};
    SelectStavesXRange(TheScore, TheSession, from.first, from.last, x1, x2);
    RelinkTiesOfSelection(TheScore, TheSession);
    CopyBlock(TheScore, TheSession, edit, true, false, false);
    SelectionCount = 0;
    for (int s = to.first; s <= to.last; ++s)
        StaveRefresh(TheScore, TheSession, s);
}

// Justifies the system of `stave` from startX inside the move. The move's
// own undo step already holds these staves, so the record the
// justification writes is dropped again: one undo takes back the whole
// move.
void JustifyWithinMove(int stave, int startX)
{
    EditTransaction justification(TheScore, TheSession, UndoScope::None());
    Justify(justification, stave, startX, false);
    justification.Cancel();
}

void AddToRightEnds(StaveRange system, int d)
{
    for (int s = system.first; s <= system.last; ++s)
        Stave(s).maxx = ClampX(static_cast<long long>(Stave(s).maxx) + d);
}

// The staves of `to` open with the clef and key in force at the end of
// their partners in `from`.
void CarryClefsAndKeys(StaveRange from, StaveRange to)
{
    for (int s = from.first; s <= from.last; ++s) {
        const int d = to.first + (s - from.first);
        const std::uint32_t last = GetStaveLastClef(TheScore, s);
        if (GetStaveClef(TheScore, d) != last)
            SetStaveStartClef(TheScore, d, last);
        SetStaveStartKey(TheScore, d, StaveKeySig(TheScore, s));
    }
}

} // namespace

void AddStartBarline(int first, int last)
{
    if (!StaveExists(TheScore, first) || Stave(first).nobj >= AddLimit)
        return;
    bool barFirst = false;
    int x0 = MusicStartX(TheScore, first, barFirst);
    if (barFirst)
        return;
    TStave& s = Stave(first);
    if (s.minx == x0)
        x0 = 30;
    const int f = StaveRangeFirstNoteX(TheScore, first, last);
    const int x = f > 30 ? std::min(f - 30, x0) : x0;
    TScoreObject& bar = s.objects[++s.nobj];
    ClearObject(bar);
    bar.typ = otBarline;
    bar.x = ClampX(x);
    bar.y = s.sy;
}

bool MoveLastBarDown(int stave, bool saveUndo, const XToTimeQuery& times)
{
    if (!StaveExists(TheScore, stave))
        return false;
    const StaveRange a = GetStaveGroup(TheScore, stave);
    if (a.last >= NStaves)
        return false;
    const StaveRange b = GetStaveGroup(TheScore, a.last + 1);

    BarlinePositions l1{};
    int k = 0;
    BarlineXList(a.first, l1, k);
    if (k < 2) {
        ErrorBox2(NoBarsDown, MoveRefused);
        return false;
    }
    if (!SystemsPair(a, b))
        return false;
    const int from = l1[std::size_t(k - 1)] + 1;
    const int to = l1[std::size_t(k)];
    const bool needsStart = !HasBarline(Stave(b.first));
    const bool needsEnd = !needsStart && !EndsWithBarline(b.first);
    if (!ReceiversHaveRoom(a, b, from, to, int(needsStart) + int(needsEnd))) {
        ErrorBox(NoRoomText);
        return false;
    }

    EditTransaction edit(TheScore, TheSession, saveUndo ? UndoScope::Staves(a.first, b.last) : UndoScope::None());
    if (needsStart)
        AddStartBarline(b.first, b.last);
    BarlinePositions l2{};
    int m = 0;
    BarlineXList(b.first, l2, m);
    if (needsEnd) {
        TStave& top = Stave(b.first);
        TScoreObject& bar = top.objects[++top.nobj];
        ClearObject(bar);
        bar.typ = otBarline;
        bar.x = ClampX(l2[1]);
        bar.y = top.sy;
    }

    const int w = to - l1[std::size_t(k - 1)];
    AddToRightEnds(b, w);
    // Room for the bar at the start of the next system: all of its music
    // moves right by the bar's width.
    ShiftStaves(b.first, b.last, l2[1], w);
    MoveBar(edit, a, b, from, to, l2[1] + 1 - from);

    JustifyWithinMove(a.first, StavesMusicStart(TheScore, a.first, a.last));
    AddToRightEnds(b, -w);
    JustifyWithinMove(b.first, MusicStartXOf(TheScore, b.first));
    ResolveOpenTies(TheScore, TheSession, b.first, b.last);
    CarryClefsAndKeys(a, b);
    NeatenSystem(times, a.first, ScoreSettings.proximity, 0.5);
    NeatenSystem(times, b.first, ScoreSettings.proximity, 0.5);

    edit.Changed(a.first, b.last);
    edit.ChangedPage();
    edit.AtCommit([&times] { RenumberAllBars(times); });
    edit.Commit();
    return true;
}

bool MoveFirstBarUp(int stave, bool saveUndo, const XToTimeQuery& times)
{
    if (!StaveExists(TheScore, stave))
        return false;
    const StaveRange c = GetStaveGroup(TheScore, stave);
    if (c.first <= 1)
        return false;
    const StaveRange p = GetStaveGroup(TheScore, c.first - 1);

    BarlinePositions lp{}, lc{};
    int np = 0, nc = 0;
    BarlineXList(p.first, lp, np);
    BarlineXList(c.first, lc, nc);
    if (nc < 2) {
        ErrorBox2(NoBarsUp, MoveRefused);
        return false;
    }
    if (!SystemsPair(c, p))
        return false;
    if (!ReceiversHaveRoom(c, p, lc[1], lc[2], 0)) {
        ErrorBox(NoRoomText);
        return false;
    }

    EditTransaction edit(TheScore, TheSession, saveUndo ? UndoScope::Staves(p.first, c.last) : UndoScope::None());
    const int w = lc[2] - lc[1];
    AddToRightEnds(p, w);
    MoveBar(edit, c, p, lc[1], lc[2], lp[std::size_t(np)] - lc[1]);
    // The rest of the system closes up by the bar's width, the same step by
    // which moving a bar down opens the room, so that a bar moved down and
    // up again is back where it was.
    ShiftStaves(c.first, c.last, lc[2] + 1, -w);

    JustifyWithinMove(c.first, StavesMusicStart(TheScore, c.first, c.last));
    AddToRightEnds(p, -w);
    JustifyWithinMove(p.first, MusicStartXOf(TheScore, p.first));
    ResolveOpenTies(TheScore, TheSession, p.first, p.last);
    CarryClefsAndKeys(p, c);

    edit.Changed(p.first, c.last);
    edit.ChangedPage();
    edit.AtCommit([&times] { RenumberAllBars(times); });
    edit.Commit();
    return true;
}
