/*
 * Moves the focus, the insertion point and whatever is in hand from the keyboard, mostly branching
 * on the session's EditMode. StepToObjectX finds a target with NextStopX and hands the distance to
 * MoveInsertionBy, which also takes plain pixel steps; StepFocusObject and StepSystem change the
 * focus object or the current stave instead. They share the EditSession and the view's edit state.
 * Where something drawn moves, the order matters: the old picture is dealt with while the old
 * position still stands, then the position changes, then the new picture is drawn.
 */
#include "window/gui/keyboard_movement.h"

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
#include "window/gui/command_context.h"
#include "window/gui/mouse_editing.h"
#include "window/gui/note_editing.h"
#include "window/gui/pending_object.h"
#include "window/gui/pointer_focus.h"
#include "window/gui/virtual_keys.h"
#include "window/note_editing.h"
#include "window/placing.h"

#include <QWidget>

namespace keyboard_movement_detail {

// Does nothing when the view has no pointer area, so callers need no check of their own.
void ScrollIntoView(const CommandContext& context, int x, int y)
{
    if (PointerArea* pointer = context.view.Pointer())
        pointer->ScrollToPoint(Point{x, y});
}

// QWidget::update queues the repaint for the event loop, so the drawing calls made before it
// appear together.
void RefreshImage(const CommandContext& context)
{
    if (PageWidget(context.view))
        PageWidget(context.view)->update();
}

} // namespace keyboard_movement_detail

void StepFocusObject(const CommandContext& context, int direction)
{
    const Score& score = context.score;
    EditSession& session = context.session;
    using namespace keyboard_movement_detail;
    if (!ObjectPtr(score, session.FocusStave, session.FocusObject))
        return;
    const TStave& s = score.Stave(session.FocusStave);
    int index = session.FocusObject + direction;
    // Objects count from 1 to nobj; a step past either end returns before the highlight is
    // touched.
    if (index < 1 || index > s.nobj)
        return;
    // Kept from before the step, to tell at the end whether the pointer has to move.
    const Point old{s.objects[session.FocusObject].x, s.objects[session.FocusObject].y};
    DrawFocusHighlight(context.settings.InkColour, false);
    if (!ObjectPtr(score, session.FocusStave, session.FocusObject))
        return;   // the focus lay on another page and was dropped
    // Passes over empty slots but stops at 1 or nobj at the latest, so the index stays in range.
    // From object 4 going forward with 5 and 6 empty, index runs 5, 6, 7; if 7 is the last slot
    // and empty too, the test below keeps the focus on 4.
    while (index != 1 && index != s.nobj && s.objects[index].typ == otNothing)
        index += direction;
    if (s.objects[index].typ != otNothing)
        session.FocusObject = index;
    const TScoreObject& o = s.objects[session.FocusObject];
    session.PendingObject = o;
    context.view.Edit().hoverStave = session.FocusStave;
    context.view.Edit().hoverObject = session.FocusObject;
    ScrollIntoView(context, o.x, o.y);
    DrawFocusHighlight(context.settings.EditColour, false);
    context.view.UpdateMenus();
    if (o.x != old.x || o.y != old.y)
        context.view.PointAtObject(session.FocusStave, session.FocusObject);
    RefreshImage(context);
}

void MoveInsertionBy(const CommandContext& context, int dx, unsigned shift)
{
    Score& score = context.score;
    EditSession& session = context.session;
    using namespace keyboard_movement_detail;
    const bool alt = (shift & ssAlt) != 0;
    switch (session.EditMode) {
    case emMusic:
        // An object being placed takes the step first, even when a focus object is selected as
        // well; the bare insertion point moves when there is neither.
        if (PlacingNow(context.session, context.view.Edit())) {
            context.view.ShowStaveCursor(false);
            DrawToolGhost(score, session, false);
            session.InsertX += dx;
            // Limits left over from a banded object would hold back one without a band, so they
            // are lifted before the clamp.
            if (!IsBandedPending(session))
                context.view.Edit().pendingLimits = UnboundedRect;
            // The clamp works on a local copy of y, so it can hold back InsertX without changing
            // the pending object's own height.
            std::int32_t y = session.PendingObject.y;
            ClampPointToRect(context.view.Edit().pendingLimits, session.InsertX, y);
            MovePendingAlong(score, session, std::int16_t(session.InsertX));
            ShowToolGhost(score, session);
        } else if (context.view.Edit().focusSelected) {
            // Alt with an arrow steps the focus to another object, so it must not shift the object
            // here too.
            if (!alt)
                MoveFocusBy(context, dx, 0);
        } else {
            context.view.ShowStaveCursor(false);
            session.InsertX += dx;
        }
        context.view.ShowStaveCursor(true);
        break;
    case emStaveEdit: {
        if (alt || session.DragObject < 1 || session.CurStave < 1 || session.CurStave > score.NStaves
            || session.DragObject > score.Stave(session.CurStave).nobj)
            break;
        StaveEditChanging(context);
        TScoreObject& o = score.Stave(session.CurStave).objects[session.DragObject];
        // Painting in paper colour wipes the object at its old x, so this must run before o.x
        // changes.
        DrawMovingObject(session.DragObject, context.settings.PaperColour, false);
        o.x = std::int16_t(o.x + dx);
        DrawMovingObject(session.DragObject, context.settings.EditColour, false);
        MovePointerTo(context, o.x, o.y);
        ScrollIntoView(context, o.x, o.y);
        break;
    }
    case emSymbol: {
        const Point p = PointerPoint(context.view.Edit());
        MovePointerTo(context, p.x + dx, p.y);
        break;
    }
    case emBlockCopy:
    case emBlockMove:
        // The band is drawn with the old corners and again with the new ones, so the corner
        // changes must stay between the two calls. Both corners and InsertX shift by the same dx,
        // which keeps the block's width and its distance from the insertion point.
        DrawRubberBand(context.view.Pages()->PageSurface(), session.TargetTopLeft, session.TargetBottomRight, 0);
        session.TargetTopLeft.x += dx;
        session.TargetBottomRight.x += dx;
        DrawRubberBand(context.view.Pages()->PageSurface(), session.TargetTopLeft, session.TargetBottomRight, 0);
        session.InsertX += dx;
        MovePointerToPoint(context, session.TargetBottomRight);
        break;
    default:
        // Text mode moves its caret itself.
        break;
    }
    RefreshImage(context);
}

void MoveInsertionVertically(const CommandContext& context, bool up, int dy)
{
    Score& score = context.score;
    EditSession& session = context.session;
    using namespace keyboard_movement_detail;
    switch (session.EditMode) {
    case emStaveEdit: {
        if (session.DragObject < 1 || !StaveExists(score, session.CurStave)
            || session.DragObject > score.Stave(session.CurStave).nobj)
            return;
        TScoreObject& o = score.Stave(session.CurStave).objects[session.DragObject];
        // The step is tried on a copy: when it is refused, the function returns with the object
        // and its picture unchanged.
        TScoreObject stepped = o;
        if (!noteedit::StepStaveEditObject(context.score, stepped, session.CurStave, up, dy))
            return;
        StaveEditChanging(context);
        DrawMovingObject(session.DragObject, context.settings.PaperColour, false);
        o = stepped;
        DrawMovingObject(session.DragObject, context.settings.EditColour, false);
        if (ObjectKind(o.typ).freelyPlaced)
            MovePointerTo(context, o.x, o.y);
        break;
    }
    case emBlockCopy:
    case emBlockMove: {
        if (!BlockHasFreeObjects(context.view.Edit()))
            return;
        // The target follows the pointer, as it does the mouse.
        const Point corner{session.TargetBottomRight.x, session.TargetBottomRight.y + dy};
        // The target corner is not written here but passed on to the mouse handling. The sign of
        // dy gives the direction, as this branch does not read up.
        MovePointerToPoint(context, corner);
        MouseMoveAt(context, 0, corner.x, corner.y);
        return;
    }
    default:
        return;
    }
    RefreshImage(context);
}

bool StepToObjectX(const CommandContext& context, int direction, int x, bool useFocusStave)
{
    const EditSession& session = context.session;
    const int stave = useFocusStave && session.FocusStave >= 1 ? session.FocusStave : session.CurStave;
    // MoveInsertionBy takes a distance: from x 100 to a stop at 130 it gets 30. The move ends on
    // the stop only if what moves stands at x beforehand.
    const std::optional<int> to = NextStopX(context.score, stave, direction, x);
    if (to)
        MoveInsertionBy(context, *to - x, 0);
    return to.has_value();
}

std::optional<int> NextStopX(const Score& score, int stave, int direction, int x)
{
    if (stave < 1 || stave > score.NStaves)
        return std::nullopt;
    const StaveRange system = GetStaveGroup(score, stave);
    // A flag of its own, since a best of 0 could not be told from a stop at x 0.
    bool found = false;
    int best = 0;
    for (int n = system.first; n <= system.last; ++n) {
        const TStave& s = score.Stave(n);
        for (int i = 1; i <= s.nobj; ++i) {
            const TScoreObject& o = s.objects[i];
            // A grace note takes no time of its own: no stop on any stave.
            if ((o.typ != otClef && o.typ != otNote) || (o.typ == otNote && o.note.nsize != 0))
                continue;
            // Multiplying by direction makes distances ahead positive on both sides; an object at
            // x itself gives 0 and is no stop, so repeated steps go on. With x 100 and direction
            // -1, an object at 60 gives 40 and becomes best, then one at 90 gives 10 and replaces
            // it.
            const int d = (o.x - x) * direction;
            if (d > 0 && (!found || d < (best - x) * direction)) {
                best = o.x;
                found = true;
            }
        }
    }
    if (!found)
        return std::nullopt;
    return best;
}

void StepSystem(const CommandContext& context, int direction)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (session.CurStave < 1 || session.CurStave > score.NStaves || score.NStaves == 0)
        return;
    const StaveRange system = GetStaveGroup(score, session.CurStave);
    if (direction > 0 && IsPageBottom(score, system.last))
        return;
    if (direction < 0 && IsPageTop(score, system.first))
        return;
    int n = session.CurStave;
    // The join flag of stave n - 1 ties it to stave n, so the loop ends on a stave that starts a
    // system. With 1-2 and 3-4 joined, a step forward from 1 passes 2 and stops at 3.
    do {
        n += direction;
        if (n < 1)
            n = score.NStaves;
        else if (n > score.NStaves)
            n = 1;
    } while (n != 1 && score.Stave(n - 1).join);
    // The object in hand goes along with its reserved slot: a stave with no
    // room for the slot is not stepped to.
    const bool placing = PlacingNow(context.session, context.view.Edit()) && session.ObjectPending && n != session.CurStave;
    // Tested before anything is let go or redrawn, so a refusal leaves the session as it was.
    if (placing && score.Stave(n).nobj >= MaxObjects) {
        ErrorBox(LoadStr(kMsgStaveTooComplex));
        return;
    }
    if (placing)
        LetPendingNoteGoOfStave(score, session);
    LetGoOfFocus(session, context.view.Edit());
    context.view.ShowStaveCursor(false);
    // The ghost is taken off before the slot changes staves, and shown again once the new stave is
    // current.
    if (placing) {
        DrawToolGhost(score, session, false);
        MovePendingSlotTo(context.score, context.session, n);
    }
    context.view.SetCurrentStave(n, true);
    // ObjectPending is read again, since the calls in between work on the pending object and may
    // have ended it.
    if (placing && session.ObjectPending)
        ShowToolGhost(score, session);
    context.view.ShowStaveCursor(true);
    Frame().ShowStaveInfo();
    keyboard_movement_detail::ScrollIntoView(context, session.InsertX, score.Stave(n).sy);
}
