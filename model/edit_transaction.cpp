#include "model/edit_transaction.h"

#include "model/beam_links.h"
#include "model/groups.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/packing.h"
#include "model/primitives.h"
#include "model/reserved_slot.h"
#include "model/score.h"
#include "model/undo_ring.h"

#include <algorithm>
#include <exception>
#include <string>

UndoScope UndoScope::Stave(int stave) { return {ukStave, stave, 1}; }

UndoScope UndoScope::Staves(int first, int last)
{
    if (last <= first)
        return Stave(first);
    return {ukRange, first, last - first + 1};
}

UndoScope UndoScope::System(const Score& score, int stave)
{
    const StaveRange system = GetStaveGroup(score, stave);
    return Staves(system.first, system.last);
}

UndoScope UndoScope::EachStave(int first, int last) { return {-ukStave, first, last - first + 1}; }
UndoScope UndoScope::MoveBelow(int stave) { return {ukMoveBelow, stave, 1}; }
// A negative kind asks for the staves below to be saved one by one.
UndoScope UndoScope::Insert(int after, int count, bool eachBelow)
{
    return {eachBelow ? -ukInsert : ukInsert, after, count};
}
UndoScope UndoScope::Delete(int stave, bool eachBelow) { return {eachBelow ? -ukDelete : ukDelete, stave, 1}; }
UndoScope UndoScope::AllStaves(const Score& score) { return {ukAllStaves, 1, score.NStaves}; }
UndoScope UndoScope::WholeScore(const Score& score) { return {ukWholeScore, 1, score.NStaves}; }

EditTransaction::EditTransaction(Score& score, EditSession& session, UndoScope scope)
    : score_(score), session_(session), uncaught_(std::uncaught_exceptions())
{
    try {
        Write(scope);
    } catch (...) {
        open_ = false;
        throw;
    }
    ++session_.Window().openEdits;
}

void EditTransaction::Close()
{
    if (!open_)
        return;
    open_ = false;
    ScoreWindow& window = session_.Window();
    window.openEdits = std::max(window.openEdits - 1, 0);
}

EditTransaction::~EditTransaction()
{
    if (!open_)
        return;
    if (std::uncaught_exceptions() > uncaught_) {
        RollBack();
        return;
    }
    try {
        Commit();
    } catch (...) {
        // A repaint that fails leaves the score as committed.
    }
}

namespace {

// The staves first..first+count-1 together with every stave their beams
// reach.
UndoScope WithBeamedStaves(const Score& score, UndoScope scope)
{
    const int last = scope.first + scope.count - 1;
    StaveSpan span{scope.first, last};
    for (int s = scope.first; s <= last; ++s) {
        if (!StaveExists(score, s))
            continue;
        const StaveSpan beams = StaveBeamSpan(score, s);
        span.low = std::min(span.low, beams.low);
        span.high = std::max(span.high, beams.high);
    }
    if (span.low == scope.first && span.high == last)
        return scope;
    return UndoScope::Staves(span.low, span.high);
}

} // namespace

void EditTransaction::Write(UndoScope scope, bool besideObjectInHand)
{
    if (scope.kind == 0)
        return;
    if (session_.ObjectPending && !besideObjectInHand)
        session_.Window().DropObjectInHand();
    if (UndoDepth <= 0)
        return;
    // The slot of an object in hand is no part of the score: no step gives
    // it back as a placed object.
    WithoutReservedSlot(score_, session_, [&] {
        const int before = UndoCount;
        if (scope.kind == -ukStave) {
            UndoSaveInsert(score_, session_, scope.first, scope.first + scope.count - 1, ukStave);
            entries_ += UndoCount - before;
        } else if (scope.kind == ukDelete || scope.kind == -ukDelete) {
            // The stave comes back with the one above it, whose bindings the
            // deletion changes, and with the next one, which brings the staves
            // below it back to where they were (or with every stave below).
            int records = 1;
            if (scope.first > 1) {
                UndoSaveStave(score_, session_, scope.first - 1, ukStave);
                ++records;
            }
            if (scope.first < score_.NStaves) {
                if (scope.kind < 0)
                    UndoSaveRange(score_, session_, scope.first + 1, ukRange, score_.NStaves - scope.first);
                else
                    UndoSaveStave(score_, session_, scope.first + 1, ukMoveBelow);
                ++records;
            }
            UndoSaveRange(score_, session_, scope.first, ukDelete, records);
            entries_ += UndoCount > before ? 1 : 0;
        } else if (scope.kind == -ukInsert) {
            UndoSaveInsertion(score_, session_, scope.first, scope.count, true);
            entries_ += UndoCount > before ? 1 : 0;
        } else {
            // Packing a stave renumbers the links of the notes its beams
            // join on the staves above and below: those staves are saved
            // with it, and come back in the same step.
            if (scope.kind == ukStave || scope.kind == ukRange)
                scope = WithBeamedStaves(score_, scope);
            if (scope.kind == ukStave || scope.kind == ukMoveBelow)
                UndoSaveStave(score_, session_, scope.first, scope.kind);
            else
                UndoSaveRange(score_, session_, scope.first, scope.kind, scope.count);
            entries_ += UndoCount > before ? 1 : 0;
        }
        records_ += UndoCount - before;
    });
}

void EditTransaction::Save(UndoScope scope)
{
    if (open_)
        Write(scope);
}

void EditTransaction::SaveBesideObjectInHand(UndoScope scope)
{
    if (open_)
        Write(scope, true);
}

void EditTransaction::Changed(int first, int last)
{
    if (first > last)
        std::swap(first, last);
    if (refreshLast_ < refreshFirst_) {
        refreshFirst_ = first;
        refreshLast_ = last;
    } else {
        refreshFirst_ = std::min(refreshFirst_, first);
        refreshLast_ = std::max(refreshLast_, last);
    }
    damage_.AddStaves(first, last);
}

void EditTransaction::Repaint(int first, int last) { damage_.AddStaves(first, last); }

void EditTransaction::ChangedPage() { damage_.AddPage(); }

void EditTransaction::Cancel()
{
    if (!open_)
        return;
    Close();
    UndoDiscard(records_, &session_.Window());
}

namespace {

// After a pack of stave s, which held count objects: what the session holds
// by index on that stave stays on its object wherever the pack put it, and
// lets go of an object the pack dropped.
void FollowPackedObjects(EditSession& session, int s, int count, const PackedIndices& where)
{
    const auto held = [count](int object) { return object >= 1 && object <= count; };
    if (session.FocusStave == s && held(session.FocusObject)) {
        const int object = where[std::size_t(session.FocusObject)];
        session.FocusObject = object == 0 ? -1 : object;
        if (object == 0)
            session.FocusStave = -1;
    }
    const int selected = session.Selection.empty()
                             ? 0
                             : std::min<int>(session.SelectionCount, int(session.Selection.size()) - 1);
    int kept = 0;
    for (int k = 1; k <= selected; ++k) {
        TSelectionEntry entry = session.Selection[std::size_t(k)];
        if (entry.stave == s && held(entry.object)) {
            entry.object = where[entry.object];
            if (entry.object == 0)
                continue;
        }
        session.Selection[std::size_t(++kept)] = entry;
    }
    if (selected > 0)
        session.SelectionCount = kept;
    if (session.AnchorStave == s && held(session.AnchorObject)) {
        session.AnchorObject = where[session.AnchorObject];
        if (session.AnchorObject == 0)
            session.AnchorStave = 0;
    }
    if (session.CurStave == s && held(session.DragObject))
        session.DragObject = where[session.DragObject];
}

} // namespace

void EditTransaction::Refresh(int s)
{
    const int count = ObjectCount(score_.Stave(s));
    PackedIndices where{};
    StaveRefresh(score_, session_, s, StaveEnds::Bind, &where);
    FollowPackedObjects(session_, s, count, where);
    session_.Window().ObjectsMoved(s, count, where);
}

bool EditTransaction::LeftOutOfOrder(int s) const
{
    // The page-level stave's texts stand where the page puts them, and the
    // slot of an object in hand is no part of the order until it is placed.
    if (s < 1 || s > score_.NStaves || !score_.Staves[s] || (s >= refreshFirst_ && s <= refreshLast_))
        return false;
    if (session_.ObjectPending && s == session_.CurStave)
        return false;
    return !InPackingOrder(score_.Stave(s));
}

void EditTransaction::Commit()
{
    if (!open_)
        return;
    Close();
    for (int s = std::max(refreshFirst_, 0); s <= refreshLast_ && s <= score_.NStaves; ++s)
        if (score_.Staves[s])
            Refresh(s);
    // A stave changed in place keeps its objects where they stand, but one
    // moved along x past another leaves the stave out of the order every
    // walk along it goes by: it is packed here, within the edit, and not by
    // whatever packs it next, outside any undo step.
    if (!damage_.Empty()) {
        const int first = damage_.page ? 1 : damage_.first;
        const int last = damage_.page ? int(score_.NStaves) : damage_.last;
        for (int s = first; s <= last; ++s)
            if (LeftOutOfOrder(s))
                Refresh(s);
    }
    // A multi-bar rest the command placed without its count takes it from
    // the digits over it, as a loaded one does.
    const int damagedFirst = damage_.page ? 0 : std::max(damage_.first, 0);
    const int damagedLast = damage_.page ? int(score_.NStaves) : std::min(damage_.last, int(score_.NStaves));
    for (int s = damagedFirst; s <= damagedLast; ++s)
        CacheMultiRestCounts(score_, s);
    for (const std::function<void()>& work : atCommit_)
        work();
    session_.Window().NumberBars();
    session_.Window().SetModified(true);
    if (!damage_.Empty())
        session_.Window().Repaint(damage_);
}

void EditTransaction::RollBack()
{
    Close();
    try {
        for (int i = 0; i < entries_; ++i)
            Undo(score_, session_);
    } catch (...) {
        // The ring cannot be read: the score stays as the command left it.
        session_.Window().SetModified(true);
    }
    EditDamage page;
    page.AddPage();
    session_.Window().Repaint(page);
}

namespace {

const char* const CommandFailedText = "The command could not be completed, and the score is as it was before it.";

// Takes back the undo records written since the ring held `count`. False
// when the ring could not give them all back.
bool RollBackTo(Score& score, EditSession& session, int count)
{
    while (UndoCount > count) {
        const int before = UndoCount;
        Undo(score, session);
        if (UndoCount >= before)
            return false;
    }
    return true;
}

} // namespace

bool RunAtCommandBoundary(Score& score, EditSession& session, const std::function<void()>& command)
{
    const int undoBefore = UndoCount;
    const bool modifiedBefore = session.Window().Modified();
    std::string reason;
    try {
        command();
        return true;
    } catch (const std::exception& error) {
        reason = error.what();
    } catch (...) {
        reason = "Unknown error.";
    }
    bool restored = false;
    try {
        // With the ring switched off nothing was saved to go back to.
        restored = UndoDepth > 0 && RollBackTo(score, session, undoBefore);
    } catch (...) {
        restored = false;
    }
    // What could not be taken back stays changed, and a changed score is
    // worth saving.
    session.Window().SetModified(restored ? modifiedBefore : true);
    EditDamage page;
    page.AddPage();
    try {
        session.Window().Repaint(page);
    } catch (...) {
    }
    ErrorBox2(restored ? CommandFailedText : "The command could not be completed.", reason);
    return false;
}
