#include "layout/bar_moves.h"

#include "layout/bar_numbers.h"
#include "layout/justify.h"
#include "layout/neaten.h"
#include "layout/reflow_edits.h"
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
void ShiftStaves(Score& score, int first, int last, int fromX, int dx)
{
    for (int s = first; s <= last; ++s) {
        TStave& st = score.Stave(s);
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
bool ReceiversHaveRoom(const Score& score, EditSession& session, StaveRange from, StaveRange to, int x1, int x2, int extra)
{
    // Counted through the selection the move will make; the user's own
    // selection is put back, so that a refusal leaves it as it was.
    const std::vector<TSelectionEntry> selection = session.Selection;
    const int selected = session.SelectionCount;
    SelectStavesXRange(score, session, from.first, from.last, x1, x2);
    std::vector<int> moving(std::size_t(from.last - from.first + 1), 0);
    for (int k = 1; k <= session.SelectionCount; ++k)
        ++moving[std::size_t(session.Selection[std::size_t(k)].stave - from.first)];
    session.Selection = selection;
    session.SelectionCount = selected;
    for (int s = from.first; s <= from.last; ++s) {
        const int partner = to.first + (s - from.first);
        const int added = moving[std::size_t(s - from.first)] + (partner == to.first ? extra : 0);
        if (score.Stave(partner).nobj + added > AddLimit)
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
void MoveBar(Score& score, EditSession& session, EditTransaction& edit, StaveRange from, StaveRange to, int x1, int x2, int dx)
{
    session.BlockFirstStave = from.first;
    session.BlockLastStave = from.last;
    session.TargetFirstStave = to.first;
    session.TargetLastStave = to.last;
    session.BlockTopLeft = {x1, score.Stave(from.first).miny};
    session.BlockBottomRight = {x2, score.Stave(from.last).maxy};
    session.TargetTopLeft = {x1 + dx, score.Stave(to.first).miny};
    session.TargetBottomRight = {x2 + dx, score.Stave(to.last).maxy};
    SelectStavesXRange(score, session, from.first, from.last, x1, x2);
    RelinkTiesOfSelection(score, session);
    CopyBlock(score, session, edit, true, false, false);
    session.SelectionCount = 0;
    for (int s = to.first; s <= to.last; ++s)
        StaveRefresh(score, session, s);
}

// Justifies the system of `stave` from startX inside the move. The move's
// own undo step already holds these staves, so the record the
// justification writes is dropped again: one undo takes back the whole
// move.
void JustifyWithinMove(Score& score, EditSession& session, int stave, int startX)
{
    EditTransaction justification(score, session, UndoScope::None());
    Justify(score, justification, stave, startX, false);
    justification.Cancel();
}

void AddToRightEnds(Score& score, StaveRange system, int d)
{
    for (int s = system.first; s <= system.last; ++s)
        score.Stave(s).maxx = ClampX(static_cast<long long>(score.Stave(s).maxx) + d);
}

// The staves of `to` open with the clef and key in force at the end of
// their partners in `from`.
void CarryClefsAndKeys(Score& score, StaveRange from, StaveRange to)
{
    for (int s = from.first; s <= from.last; ++s) {
        const int d = to.first + (s - from.first);
        const std::uint32_t last = GetStaveLastClef(score, s);
        if (GetStaveClef(score, d) != last)
            SetStaveStartClef(score, d, last);
        SetStaveStartKey(score, d, StaveKeySig(score, s));
    }
}

} // namespace

void AddStartBarline(Score& score, int first, int last)
{
    if (!StaveExists(score, first) || score.Stave(first).nobj >= AddLimit)
        return;
    bool barFirst = false;
    int x0 = MusicStartX(score, first, barFirst);
    if (barFirst)
        return;
    TStave& s = score.Stave(first);
    if (s.minx == x0)
        x0 = 30;
    const int f = StaveRangeFirstNoteX(score, first, last);
    const int x = f > 30 ? std::min(f - 30, x0) : x0;
    TScoreObject* bar = AppendObject(s, AddLimit);
    if (!bar)
        return;
    bar->typ = otBarline;
    bar->x = ClampX(x);
    bar->y = s.sy;
}

bool MoveLastBarDown(Score& score, EditSession& session, int stave, bool saveUndo, const XToTimeQuery& times)
{
    if (!StaveExists(score, stave))
        return false;
    const StaveRange a = GetStaveGroup(score, stave);
    if (a.last >= score.NStaves)
        return false;
    const StaveRange b = GetStaveGroup(score, a.last + 1);

    BarlinePositions l1{};
    int k = 0;
    BarlineXList(score, a.first, l1, k);
    if (k < 2) {
        ErrorBox2(NoBarsDown, MoveRefused);
        return false;
    }
    if (!SystemsPair(a, b))
        return false;
    const int from = l1[std::size_t(k - 1)] + 1;
    const int to = l1[std::size_t(k)];
    const bool needsStart = !HasBarline(score.Stave(b.first));
    const bool needsEnd = !needsStart && !EndsWithBarline(score, b.first);
    if (!ReceiversHaveRoom(score, session, a, b, from, to, int(needsStart) + int(needsEnd))) {
        ErrorBox(NoRoomText);
        return false;
    }

    EditTransaction edit(score, session, saveUndo ? UndoScope::Staves(a.first, b.last) : UndoScope::None());
    if (needsStart)
        AddStartBarline(score, b.first, b.last);
    BarlinePositions l2{};
    int m = 0;
    BarlineXList(score, b.first, l2, m);
    if (needsEnd) {
        TStave& top = score.Stave(b.first);
        // The room was checked above.
        if (TScoreObject* bar = AppendObject(top, AddLimit)) {
            bar->typ = otBarline;
            bar->x = ClampX(l2[1]);
            bar->y = top.sy;
        }
    }

    const int w = to - l1[std::size_t(k - 1)];
    AddToRightEnds(score, b, w);
    // Room for the bar at the start of the next system: all of its music
    // moves right by the bar's width.
    ShiftStaves(score, b.first, b.last, l2[1], w);
    MoveBar(score, session, edit, a, b, from, to, l2[1] + 1 - from);
    // A repeat start that opened the moved bar now ends the system: it
    // goes on to open the next one with its bar.
    CarryRepeatStartToNextSystem(score, session, a.first);

    JustifyWithinMove(score, session, a.first, StavesMusicStart(score, a.first, a.last));
    AddToRightEnds(score, b, -w);
    JustifyWithinMove(score, session, b.first, MusicStartXOf(score, b.first));
    ResolveOpenTies(score, session, b.first, b.last);
    CarryClefsAndKeys(score, a, b);
    NeatenSystem(score, session, times, a.first, score.ScoreSettings.proximity, 0.5);
    NeatenSystem(score, session, times, b.first, score.ScoreSettings.proximity, 0.5);

    edit.Changed(a.first, b.last);
    edit.ChangedPage();
    edit.AtCommit([&score, &session, &times] { RenumberAllBars(score, session, times); });
    edit.Commit();
    return true;
}

bool MoveFirstBarUp(Score& score, EditSession& session, int stave, bool saveUndo, const XToTimeQuery& times)
{
    if (!StaveExists(score, stave))
        return false;
    const StaveRange c = GetStaveGroup(score, stave);
    if (c.first <= 1)
        return false;
    const StaveRange p = GetStaveGroup(score, c.first - 1);

    BarlinePositions lp{}, lc{};
    int np = 0, nc = 0;
    BarlineXList(score, p.first, lp, np);
    BarlineXList(score, c.first, lc, nc);
    if (nc < 2) {
        ErrorBox2(NoBarsUp, MoveRefused);
        return false;
    }
    if (!SystemsPair(c, p))
        return false;
    if (!ReceiversHaveRoom(score, session, c, p, lc[1], lc[2], 0)) {
        ErrorBox(NoRoomText);
        return false;
    }

    EditTransaction edit(score, session, saveUndo ? UndoScope::Staves(p.first, c.last) : UndoScope::None());
    const int w = lc[2] - lc[1];
    AddToRightEnds(score, p, w);
    MoveBar(score, session, edit, c, p, lc[1], lc[2], lp[std::size_t(np)] - lc[1]);
    // The rest of the system closes up by the bar's width, the same step by
    // which moving a bar down opens the room, so that a bar moved down and
    // up again is back where it was.
    ShiftStaves(score, c.first, c.last, lc[2] + 1, -w);

    JustifyWithinMove(score, session, c.first, StavesMusicStart(score, c.first, c.last));
    AddToRightEnds(score, p, -w);
    JustifyWithinMove(score, session, p.first, MusicStartXOf(score, p.first));
    ResolveOpenTies(score, session, p.first, p.last);
    CarryClefsAndKeys(score, p, c);

    edit.Changed(p.first, c.last);
    edit.ChangedPage();
    edit.AtCommit([&score, &session, &times] { RenumberAllBars(score, session, times); });
    edit.Commit();
    return true;
}
