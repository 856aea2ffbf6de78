/*
 * Finds the stave and object under the pointer and makes them the session's focus, and moves the
 * pointer or the focus to a nearby object. Searches use the point kept in the edit state; just
 * PointerOverPageImage asks for the real cursor. A focus of -1 means none. Whoever changes the
 * focus calls LetGoOfHighlight afterwards, because it compares the lit object with the new focus.
 */
#include "window/gui/pointer_focus.h"

#include "model/block_state.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/hit_tests.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/object_creation.h"
#include "model/object_kinds.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/strings.h"
#include "render/gui/feedback.h"
#include "window/edit_state.h"
#include "window/gui/score_commands.h"
#include "window/note_editing.h"
#include "window/placing.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace pointer_focus_detail {

// The pending object's copy is cleared when the pointer leaves every object.
void ClearPendingCopy(EditSession& session)
{
    ClearObject(session.PendingObject);
    // Clearing wipes the position too, so the insertion point's x is put back.
    session.PendingObject.x = std::int16_t(session.InsertX);
}

// The object the pointer last lit in the focus colour goes back to ink once
// the focus has moved elsewhere, so that no highlight outlives its focus;
// nothing is lit afterwards.
void LetGoOfHighlight(const Score& score, EditSession& session, TEditState& edit, const FrameSettings& settings)
{
    const int stave = edit.hoverStave, object = edit.hoverObject;
    // Nothing to do if the lit object still has the focus, or if it no longer exists, for instance
    // after a deletion.
    if ((stave == session.FocusStave && object == session.FocusObject) || !ObjectPtr(score, stave, object))
        return;
    // The drawing call takes a colour but no object, so the session's focus is lent to the old
    // object for the redraw and then put back.
    const int focusStave = session.FocusStave, focusObject = session.FocusObject;
    session.FocusStave = stave;
    session.FocusObject = object;
    DrawFocusHighlight(settings.InkColour, false);
    session.FocusStave = focusStave;
    session.FocusObject = focusObject;
    edit.hoverStave = -1;
    edit.hoverObject = -1;
}

} // namespace pointer_focus_detail

Point PointerPoint(const TEditState& edit) { return edit.pointer; }
void SetPointerPoint(TEditState& edit, const Point& point) { edit.pointer = point; }

// CanAutoSave is given the edit state, so the flag has to be stored before the call.
void SetFocusSelected(const EditSession& session, TEditState& edit, bool selected)
{
    edit.focusSelected = selected;
    if (!selected)
        CanAutoSave(session, edit);
}

bool FindStaveAtPointer(const CommandContext& context)
{
    EditSession& session = context.session;
    session.FocusStave = StaveAtPoint(context.score, context.session.CurrentPage(), PointerPoint(context.view.Edit()));
    // An object index means something only within its stave, so it goes whenever the stave is
    // looked up again.
    session.FocusObject = -1;
    return session.FocusStave >= 0;
}

bool FindObjectAtPointer(const CommandContext& context)
{
    const Score& score = context.score;
    EditSession& session = context.session;
    // During a drag the focus stays with the dragged object, even when the pointer passes over
    // others.
    if (session.EditMode == emDragObject)
        return true;
    if (FindStaveAtPointer(context) && score.Stave(session.FocusStave).size != 0) {
        // Small staves are not edited: nothing stays selected for keys.
        session.FocusStave = -1;
        session.FocusObject = -1;
        SetFocusSelected(session, context.view.Edit(), false);
        pointer_focus_detail::LetGoOfHighlight(score, session, context.view.Edit(), context.settings);
        return false;
    }
    // The stave was needed only for the size test. From here a focus is set by a hit alone, with
    // the hit's own stave.
    session.FocusStave = -1;
    session.FocusObject = -1;
    SetFocusSelected(session, context.view.Edit(), false);
    bool found = false;
    const bool searchMode =
        session.EditMode == emMusic || session.EditMode == emMultiSelect || IsHeaderFooterMode(session.EditMode);
    if (context.view.IsEditable() && searchMode && !PlacingNow(context.session, context.view.Edit())) {
        const ObjectHit hit = ObjectAtPoint(context.score, context.session.CurrentPage(), PointerPoint(context.view.Edit()), session.EditMode);
        if (hit.found) {
            found = true;
            GrabbedPart = hit.part;
            session.FocusStave = hit.stave;
            session.FocusObject = hit.object;
            session.PendingObject = score.Stave(hit.stave).objects[hit.object];
        }
    }
    // In multi-selection the focus is found but not selected for key editing.
    SetFocusSelected(session, context.view.Edit(), found && (session.EditMode == emMusic || IsHeaderFooterMode(session.EditMode)));
    // While something is being placed the pending object is left as it is, though no object was
    // found.
    if (!found && !PlacingNow(context.session, context.view.Edit()))
        pointer_focus_detail::ClearPendingCopy(session);
    pointer_focus_detail::LetGoOfHighlight(score, session, context.view.Edit(), context.settings);
    return found;
}

void MovePointerTo(const CommandContext& context, int x, int y)
{
    // Stored even without a page widget, so later searches use the new point although the cursor
    // did not move.
    SetPointerPoint(context.view.Edit(), Point{x, y});
    if (QWidget* image = PageWidget(context.view))
        QCursor::setPos(image->mapToGlobal(QPoint(x, y)));
}

void MovePointerToPoint(const CommandContext& context, const Point& point) { MovePointerTo(context, point.x, point.y); }

void FocusNearestToInsertion(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // Staves and objects count from 1, which leaves 0 free to mean "none found" in best.
    if (session.CurStave < 1 || session.CurStave > score.NStaves || score.Stave(session.CurStave).nobj == 0)
        return;
    const TStave& s = score.Stave(session.CurStave);
    int best = 0;
    int bestDistance = 0;
    for (int i = 1; i <= s.nobj; ++i) {
        if (s.objects[i].typ == otNothing)
            continue;
        // Starts from the object's own position, which stands unless ObjectAnchorPoint changes it.
        Point anchor{s.objects[i].x, s.objects[i].y};
        ObjectAnchorPoint(score, session.CurStave, i, anchor);
        const int d = std::abs(anchor.x - session.InsertX);
        // The strict comparison lets the earlier object win a tie: with InsertX 100 and anchors at
        // 90 and 110, the one with the lower index stays.
        if (best == 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    if (best == 0)
        return;
    session.FocusStave = session.CurStave;
    session.FocusObject = best;
    pointer_focus_detail::LetGoOfHighlight(score, session, context.view.Edit(), context.settings);
    session.PendingObject = s.objects[best];
    context.view.SetEditUnlocked(true);
    context.view.PointAtObject(session.FocusStave, session.FocusObject);
}

// Moves the pointer alone; focus and pending object stay as they are.
void PointerToNearestObject(const CommandContext& context)
{
    const Score& score = context.score;
    const EditSession& session = context.session;
    if (session.CurStave < 1 || session.CurStave > score.NStaves)
        return;
    const int index = NearestObjectToX(score, PointerPoint(context.view.Edit()).x, session.CurStave);
    if (index < 1)
        return;
    const TScoreObject& o = score.Stave(session.CurStave).objects[index];
    MovePointerTo(context, o.x, o.y);
}

bool PointerOverPageImage(const CommandContext& context)
{
    QWidget* image = PageWidget(context.view);
    if (!image || !image->isVisible())
        return false;
    const QPoint p = image->mapFromGlobal(QCursor::pos());
    // Both edges count: on an image 800 wide, x from 0 to 799 is inside.
    return p.x() >= 0 && p.y() >= 0 && p.x() <= image->width() - 1 && p.y() <= image->height() - 1;
}

std::string SelectionCountText(int count)
{
    if (count == 1)
        return LoadStr(kMsgOneObjectSelected);
    char text[128];
    // The loaded text is the format, so it must hold exactly one integer placeholder. Anything
    // beyond 127 characters is cut off.
    std::snprintf(text, sizeof text, LoadStr(kMsgObjectsSelected).c_str(), count);
    return text;
}

void ShowSelectionCount(const CommandContext& context)
{
    // The frame's small status field carries the selection label.
    Frame().SetStatusDefaults(SelectionCountText(context.session.SelectionCount));
}
