#include "window/gui/mouse_editing.h"
#include "window/gui/drawing_modes.h"

#include "dialogs/block_mode_action_dialog.h"
#include "layout/bar_numbers.h"
#include "model/horizontal_measures.h"
#include "layout/justify.h"
#include "model/block_state.h"
#include "model/block_targets.h"
#include "model/blocks.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/hit_tests.h"
#include "model/lookups.h"
#include "model/messages.h"
#include "model/object_creation.h"
#include "model/object_kinds.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/selection.h"
#include "model/selection_building.h"
#include "model/stave_copies.h"
#include "model/stave_moves.h"
#include "model/strings.h"
#include "model/symbols.h"
#include "model/chord_layout.h"
#include "playback/performance_timing.h"
#include "render/gui/canvas.h"
#include "render/gui/dispatch.h"
#include "render/gui/draw_brackets.h"
#include "render/gui/draw_staves.h"
#include "render/gui/feedback.h"
#include "render/gui/surface.h"
#include "window/edit_state.h"
#include "window/gui/bar_check_commands.h"
#include "window/gui/score_window.h"
#include "window/gui/block_picture.h"
#include "window/text_commands.h"
#include "window/gui/mode_table.h"
#include "window/gui/object_menus.h"
#include "window/gui/pending_object.h"
#include "window/gui/pointer_focus.h"
#include "window/gui/score_commands.h"
#include "window/gui/text_typing.h"
#include "window/placing.h"
#include "window/pointer_hits.h"
#include "model/undo_ring.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace mouse_editing_detail {

// The block target modes: 15 places a moved block, 16 copies.
constexpr std::uint8_t ModeMoveTarget = 15;
constexpr std::uint8_t ModeCopyTarget = 16;
constexpr int CursorCtrlNoStave = 16;
constexpr int CursorCtrlBarline = 17;
constexpr int CursorOverObject = 18;
constexpr int CursorMoveStave = 19;

// The window's mouse state beyond the shared editing state.
struct MouseState {
    Point pressPoint;        // where the pointer was when a drag began
    TScoreObject dragStartObject{};   // the dragged object as it was then
    int staveDragStartY = 0;
    bool copyOnce = false;
    bool targetMoved = false;
    bool blockHasFree = false;
    // The staves of the object being dragged, as the drag has them so far;
    // the score keeps its own until the drop.
    StaveCopies dragged;
};

MouseState g;
BlockActionChooser g_chooser = nullptr;

unsigned ShiftOf(const QMouseEvent& event)
{
    unsigned shift = 0;
    const Qt::KeyboardModifiers m = event.modifiers();
    if (m & Qt::ShiftModifier)
        shift |= ssShift;
    if (m & Qt::AltModifier)
        shift |= ssAlt;
    if (m & Qt::ControlModifier)
        shift |= ssCtrl;
    if (event.buttons() & Qt::LeftButton)
        shift |= ssLeft;
    return shift;
}

bool ValidObject(const Score& score, int stave, int object)
{
    return stave >= 0 && stave <= score.NStaves && score.Staves[stave] && object >= 1
           && object <= score.Stave(stave).nobj;
}

bool ValidStave(const Score& score, int stave)
{
    return stave >= 1 && stave <= score.NStaves && score.Staves[stave];
}

// A Ctrl drag of the object moves its group (TGroupDrag).
bool DragsGroup(const TScoreObject& o)
{
    return ObjectKind(o.typ).groupDrag != TGroupDrag::None;
}

void Refresh(const CommandContext& context)
{
    if (context.view.MainImage())
        context.view.MainImage()->update();
}

void EndMode(const CommandContext& context)
{
    const EditSession& session = context.session;
    context.view.SetMode(IsHeaderFooterMode(session.PrevEditMode) ? session.PrevEditMode : std::uint8_t(emMusic));
}

Point ClampedToPendingBand(const EditSession& session, Point p)
{
    if (IsBandedPending(session))
        ClampPointToRect(EditState.pendingLimits, p.x, p.y);
    return p;
}

std::int16_t Short(long v) { return std::int16_t(std::clamp<long>(v, -32768, 32767)); }

// ---------------------------------------------------------------------------
// Dragging the focus object

void GroupDrag(TMDIChild& window, const Point& p)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    const std::vector<TSelectionEntry>& selection = session.Selection;
    TScoreObject& focus = score.Stave(session.FocusStave).objects[session.FocusObject];
    const int dx = p.x - EditState.lastPoint.x;
    const int dy = p.y - EditState.lastPoint.y;
    if (ObjectKind(focus.typ).groupDrag == TGroupDrag::StaveRow) {
        SelectStaveObjects(score, session, session.FocusStave, TypeBit(focus.typ), focus.y);
        DrawSelection(window.Settings().PaperColour, false);
        for (int k = 1; k <= session.SelectionCount; ++k) {
            TScoreObject& o = score.Stave(selection[k].stave).objects[selection[k].object];
            o.x = Short(o.x + dx);
            o.y += dy;
        }
        DrawStaveLinesColour(window.EditedScore(), window.PageSurface(), session.FocusStave, window.Settings().InkColour);
        DrawSelection(window.Settings().EditColour, false);
    } else {
        const int type = focus.typ;
        SelectSystemObjects(score, session, session.FocusStave, TypeBit(type), focus.x);
        const StaveRange system = GetStaveGroup(score, session.FocusStave);
        DrawStaveLinesRange(window.EditedScore(), window.PageSurface(), system.first, system.last, window.Settings().InkColour);
        if (type == otNote) {
            for (int k = 1; k <= session.SelectionCount; ++k)
                DrawObjectWithChord(window.EditedScore(), window.Session(), window.PageSurface(), selection[k].stave, selection[k].object, window.Settings().PaperColour, 0);
        } else {
            DrawSelection(window.Settings().PaperColour, false);
        }
        std::vector<int> touched;
        for (int k = 1; k <= session.SelectionCount; ++k) {
            TScoreObject& o = score.Stave(selection[k].stave).objects[selection[k].object];
            o.x = Short(o.x + dx);
            if (type == otNote && std::find(touched.begin(), touched.end(), selection[k].stave) == touched.end())
                touched.push_back(selection[k].stave);
        }
        // Moved notes are laid out again at their new x.
        for (int n : touched) {
            ClearNoteValidated(score, n);
            LayoutChord(score, n, focus.x, true);
        }
        DrawStaveLinesRange(window.EditedScore(), window.PageSurface(), system.first, system.last, window.Settings().InkColour);
        DrawSelection(window.Settings().EditColour, false);
    }
    EditState.lastPoint = p;
    Refresh(window.Context());
}

void MoveDraggedObject(TMDIChild& window, Point p, unsigned shift)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    if (!ValidObject(score, session.FocusStave, session.FocusObject))
        return;
    TScoreObject& o = score.Stave(session.FocusStave).objects[session.FocusObject];
    const bool ctrl = (shift & ssCtrl) != 0;
    if (ctrl && DragsGroup(o)) {
        GroupDrag(window, p);
        return;
    }
    ClampPointToRect(EditState.dragLimits, p.x, p.y);
    const bool noteOrCurve = o.typ == otNote || o.typ == otCurve;
    if (noteOrCurve) {
        DrawFocusHighlight(window.Settings().PaperColour, true);
        if (o.typ == otNote)
            RedrawNeighbours(window.EditedScore(), window.Session(), window.PageSurface(), std::uint16_t(session.FocusStave),
                             std::uint8_t(session.FocusObject), 20,
                             AllObjectTypes, window.Settings().InkColour);
    } else {
        DrawFocusObject(window.Settings().PaperColour, true, false);
    }
    if (!ValidObject(score, session.FocusStave, session.FocusObject))
        return;   // the focus lay on another page
    // The kind moves or reshapes the object by the handle held.
    const TPointerDrag drag{p.x - EditState.lastPoint.x, p.y - EditState.lastPoint.y,
                            Point{p.x - g.pressPoint.x, p.y - g.pressPoint.y}, g.dragStartObject, GrabbedPart,
                            (shift & ssShift) != 0};
    if (const auto pointerDrag = ObjectKind(o.typ).pointerDrag) {
        pointerDrag(o, drag);
    } else {
        o.x = Short(o.x + drag.dx);
        o.y = ObjectKind(o.typ).freelyPlaced && !drag.shift ? o.y + drag.dy : drag.start.y;
    }
    if (o.typ == otBarline) {
        const StaveRange system = GetStaveGroup(score, session.FocusStave);
        for (int n = system.first + 1; n <= system.last; ++n)
            RedrawStaveLines(window.EditedScore(), window.PageSurface(), n);
    } else if (o.typ == otNote) {
        o.note.validated = 0;
        ClearNoteValidated(score, session.FocusStave);
        LayoutChord(score, session.FocusStave, o.x, true);
    }
    session.PendingObject = o;
    if (noteOrCurve)
        DrawFocusHighlight(window.Settings().EditColour, false);
    else
        DrawFocusObject(window.Settings().EditColour, false, false);
    EditState.lastPoint = p;
    Refresh(window.Context());
}

// The staves a drag of an object of the stave may change: its system (a
// group drag moves the objects of every stave), or the page-level stave.
StaveRange DraggedStaves(const Score& score, int stave)
{
    if (stave == 0)
        return StaveRange{0, 0};
    return GetStaveGroup(score, stave);
}

// The drag moves the objects in its own copies of their staves: the copies
// stand in the score while the move is worked out and its feedback drawn,
// and the score has its own staves back before the event ends. Only the
// drop changes the score.
void DragFocusObject(TMDIChild& window, Point p, unsigned shift)
{
    if (g.dragged.Empty())
        return;
    StaveCopies::Standing dragged(g.dragged);
    MoveDraggedObject(window, p, shift);
}

// The part of the page the feedback of a drag of the staves may have drawn on.
EditDamage DragDamage(const StaveCopies& dragged)
{
    if (dragged.First() < 1)
        return EditDamage::Page();
    return EditDamage::Staves(dragged.First(), dragged.Last());
}

// ---------------------------------------------------------------------------
// Rubber bands and stave drags

void ToggleBlockBand(const DrawSurface& surface, const FrameSettings& settings)
{
    DrawRubberBand(surface, settings, EditState.blockStart, EditState.blockEnd, 1);
}
void ToggleTarget(const EditSession& session, const DrawSurface& surface, const FrameSettings& settings)
{
    DrawRubberBand(surface, settings, session.TargetTopLeft, session.TargetBottomRight, 0);
}

// The stave's lines drawn (or, drawn again, removed) at y by not-XOR.
void ToggleDraggedStaveLines(const Score& score, const DrawSurface& surface, const FrameSettings& settings, int stave,
                             int y)
{
    if (!ValidStave(score, stave))
        return;
    const TStave& s = score.Stave(stave);
    DrawStaveLinesXor(score, surface, stave, s.minx, y, settings.EditColour, s.lines, s.maxx);
}

void ShowBlockTargetMode(TMDIChild& window, int result)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    session.TargetFirstStave = session.BlockFirstStave;
    session.TargetLastStave = session.BlockLastStave;
    // The target starts on the block; its second corner is where the pointer
    // was put, and follows the pointer from now on.
    session.TargetTopLeft = session.BlockTopLeft;
    session.TargetBottomRight = session.BlockBottomRight;
    ToggleTarget(session, window.PageSurface(), window.Settings());
    g.targetMoved = false;
    g.copyOnce = result == bmrCopyOnce;
    window.SetMode(result == bmrMove ? ModeMoveTarget : ModeCopyTarget);
    RenumberAllBars(score, session, PerformanceTiming());
    Refresh(window.Context());
}

// The first stave of the block target becomes current and its page the
// page shown (drawn by the caller).
void ShowTargetStave(TMDIChild& window)
{
    const Score& score = window.EditedScore();
    const EditSession& session = window.Session();
    if (!ValidStave(score, session.TargetFirstStave))
        return;
    Frame().SetCurrentPage(score.Stave(session.TargetFirstStave).pagen);
    window.SetCurrentStave(session.TargetFirstStave, false);
}

// Selected objects of the freely placed kinds.
bool MaskHasFreeTypes(std::uint32_t mask)
{
    for (int type = 0; type < ObjectTypeCount && type < 32; ++type)
        if (((mask >> type) & 1) != 0 && ObjectKind(type).freelyPlaced)
            return true;
    return false;
}

void EnableSelectionCommands(TMDIChild& window, unsigned shift)
{
    const Score& score = window.EditedScore();
    const EditSession& session = window.Session();
    ScoreCommands& c = window.Commands();
    int notes = 0;
    int lowStave = 10000;
    int highStave = 0;
    int firstDuration = -1;
    bool equalValues = true;
    bool oneStave = true;
    double total = 0;
    int curves = 0;
    bool linkedCurves = false;
    int rests = 0;
    for (int k = 1; k <= session.SelectionCount; ++k) {
        const int s = session.Selection[k].stave;
        if (!ValidObject(score, s, session.Selection[k].object))
            continue;
        const TScoreObject& o = score.Stave(s).objects[session.Selection[k].object];
        if (k > 1 && s != session.Selection[1].stave)
            oneStave = false;
        if (o.typ == otNote) {
            ++notes;
            if (o.note.rest)
                ++rests;
            lowStave = std::min(lowStave, s);
            highStave = std::max(highStave, s);
            if (firstDuration < 0)
                firstDuration = o.note.d;
            else if (firstDuration != o.note.d)
                equalValues = false;
            // In 128ths of a crotchet every value and dot is whole.
            total += NoteValueFactor[std::min<int>(o.note.d, 8)] * DotFactor[std::min<int>(o.note.dots, 3)] * 128;
        } else if (o.typ == otCurve) {
            ++curves;
            if (o.curve.c_rt || o.curve.c_lf)
                linkedCurves = true;
        }
    }
    const bool twoNotes = notes == 2 && session.SelectionCount == 2;
    const bool adjacent = notes == 2 && highStave - lowStave <= 1;
    c.SetEnabled("acCrossStaveBeam", twoNotes && adjacent);
    c.SetEnabled("acbeamtremulo", twoNotes && adjacent && equalValues);
    const long long units = (long long)(total + 0.5);
    c.SetEnabled("tbtriplets", notes >= 1 && notes == session.SelectionCount && oneStave && units % 3 == 0);
    c.SetEnabled("tbtuplet", twoNotes && oneStave);
    c.SetEnabled("tbhrest", rests >= 2 && rests == session.SelectionCount);
    c.SetEnabled("acMerge2curves", curves == 2 && session.SelectionCount == 2 && oneStave && linkedCurves);
    const bool slur = twoNotes && oneStave;
    c.SetEnabled("tbslur", slur);
    c.SetEnabled("tbslurover", slur);
    if (QAction* a = c.Action("tbslur"))
        a->setVisible((shift & ssShift) == 0);
    if (QAction* a = c.Action("tbslurover"))
        a->setVisible((shift & ssShift) != 0);
}

// ---------------------------------------------------------------------------
// Bar re-spacing after a Ctrl drag of a bar line

void RespaceDraggedBar(TMDIChild& window, EditTransaction& edit, int stave, int object)
{
    Score& score = window.EditedScore();
    const StaveRange system = GetStaveGroup(score, stave);
    bool barFirst = false;
    const int start = StavesMusicStartEx(score, system.first, system.last, barFirst);
    BarlinePositions now{};
    now[0] = start;
    int count = 0;
    int dragged = 0;
    const TStave& s = score.Stave(stave);
    for (int i = 1; i <= s.nobj && count < 255; ++i) {
        const TScoreObject& o = s.objects[i];
        if (o.typ != otBarline || o.x <= start)
            continue;
        now[std::size_t(++count)] = o.x;
        if (i == object)
            dragged = count;
    }
    if (dragged == 0)
        return;
    // The bar line goes back to where the drag took it from; the re-spacing
    // carries it, and the music of its two bars, to where it was dropped.
    BarlinePositions before = now;
    before[std::size_t(dragged)] = g.dragStartObject.x;
    score.Stave(stave).objects[object].x = Short(g.dragStartObject.x);
    if (system.last > system.first)
        edit.Save(UndoScope::System(score, stave));
    const int after = dragged < count ? dragged + 1 : dragged;
    const int W = std::max({window.PageImageWidth(), int(score.Stave(system.first).maxx), int(now[std::size_t(count)]),
                            int(before[std::size_t(count)])});
    JustifySystemBars(score, stave, W, before, now, dragged - 1, after, DensityKinds);
    // Objects move along x in order: nothing to pack.
    edit.Repaint(system.first, system.last);
}

// The block's staves drawn again without the selection's colours (the
// block's commands that change nothing).
void RepaintBlock(TMDIChild& window)
{
    const EditSession& session = window.Session();
    window.Repaint(EditDamage::Staves(session.BlockFirstStave, session.BlockLastStave));
}

} // namespace mouse_editing_detail

using namespace mouse_editing_detail;

bool IsBandedPending(const EditSession& session)
{
    return session.PendingObject.typ == otNote
           || (session.PendingObject.typ == otSymbolRow && session.PendingObject.sy == SymMultiBarRest);
}

// ---------------------------------------------------------------------------
// Entry points

void MainImageMouseDown(TMDIChild& window, QMouseEvent& event)
{
    const QPoint p = event.position().toPoint();
    MouseDownAt(window, int(event.button()), ShiftOf(event), p.x(), p.y());
}

void MainImageMouseMove(TMDIChild& window, QMouseEvent& event)
{
    const QPoint p = event.position().toPoint();
    MouseMoveAt(window, ShiftOf(event), p.x(), p.y());
}

void MainImageMouseUp(TMDIChild& window, QMouseEvent& event)
{
    const QPoint p = event.position().toPoint();
    MouseUpAt(window, int(event.button()), ShiftOf(event), p.x(), p.y());
}

void MainImageDblClick(TMDIChild& window, QMouseEvent& /*event*/)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    if (session.EditMode == emMusic && PlacingNow(window.Session()))
        PlacePendingObject(score, session, false);
}

void MouseDownAt(TMDIChild& window, int button, unsigned shift, int x, int y)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    const Point p{x, y};
    SetPointerPoint(p);
    if (session.EditMode == emNone)
        window.SetMode(emMusic);
    const bool left = button == Qt::LeftButton;
    const bool right = button == Qt::RightButton;
    const bool middle = button == Qt::MiddleButton;
    const bool withShift = (shift & ssShift) != 0;
    const bool ctrl = (shift & ssCtrl) != 0;
    switch (session.EditMode) {
    case emMusic:
    case emHeader:
    case emFooter:
        if (right) {
            if (!PlacingNow(window.Session()) && ShowBadBarMenu(window.Context(), x, y, QCursor::pos()))
                break;
            if (PlacingNow(window.Session()))
                break;
            if (FindObjectAtPointer(window.Context()))
                ShowObjectPopup(window.Context(), QCursor::pos(), session.FocusStave, session.FocusObject);
            else if (session.EditMode == emMusic && FindStaveAtPointer(window.Context()))
                ShowPopupAt(StavePopupMenu(window.Context(), session.FocusStave, x), QCursor::pos());
            else if (session.EditMode == emMusic)
                ShowPopupAt(PagePopupMenu(window.Context()), QCursor::pos());
            break;
        }
        if (middle || (left && withShift && ctrl)) {
            window.SetMode(emTransient);
            EditState.lastPoint = p;
            break;
        }
        if (!left)
            break;
        if (withShift) {
            EditState.lastPoint = p;
            break;
        }
        window.ShowStaveCursor(false);
        if (PlacingNow(window.Session())) {
            const Point q = ClampedToPendingBand(session, p);
            DrawToolGhost(score, session, false);
            session.InsertX = q.x;
            session.PendingObject.x = Short(session.InsertX);
            CopyPendingToSlot(window.EditedScore(), window.Session());
            DrawToolGhost(score, session, true);
            EditState.lastPoint = q;
            Refresh(window.Context());
            break;
        }
        if (FindObjectAtPointer(window.Context())) {
            const TScoreObject& o = score.Stave(session.FocusStave).objects[session.FocusObject];
            g.pressPoint = p;
            g.dragStartObject = o;
            EditState.lastPoint = p;
            EditState.dragStart = p;
            EditState.draggedOrigin = Point{o.x, o.y};
            const StaveRange staves = DraggedStaves(score, session.FocusStave);
            g.dragged = StaveCopies(score, staves.first, staves.last);
            window.SetMode(emDragObject);
            break;
        }
        if (ctrl) {
            const int stave = StaveAtPoint(window.EditedScore(), Frame().CurrentPage(), p);
            if (stave >= 1) {
                window.SetCurrentStave(stave, true);
                window.SetImageCursor(CursorMoveStave);
                const int sy = score.Stave(stave).sy;
                ToggleDraggedStaveLines(score, window.PageSurface(), window.Settings(), stave, sy);
                g.staveDragStartY = sy;
                MovePointerTo(window.Context(), x, sy);
                EditState.lastPoint = Point{x, sy};
                window.SetMode(emDragStaves);
                Refresh(window.Context());
                break;
            }
            window.SetMode(emTransient);
        }
        session.InsertX = x;
        window.SetCurrentStave(NearestStaveToPoint(score, x, y), true);
        EditState.lastPoint = p;
        break;
    case emMultiSelect:
        if (right)
            ShowPopupAt(SelectionPopupMenu(window.Context()), QCursor::pos());
        break;
    case emBlock:
        if (left) {
            EditState.blockStart = p;
            EditState.blockEnd = p;
            EditState.blockAnchor = p;
            window.SetMode(emBlockDrag);
        } else if (right) {
            window.SetMode(emMusic);
        }
        break;
    case emStaveEdit:
        if (left) {
            EndStaveEdit(window);
            HighlightObjectAt(score, session, window.Settings(), x, y, true);
            Frame().ShowStaveInfo();
            Refresh(window.Context());
        }
        break;
    case emLine:
    case emHairpin:
        DrawingMouseDown(window.Context(), button, shift, p);
        break;
    case emCompress:
        window.ShowStaveCursor(false);
        window.SetCurrentStave(NearestStaveToPoint(score, x, y), true);
        session.CompressDirection = cdNone;
        session.InsertX = x;
        break;
    case emText:
        if (left)
            TextMousePress(window.Context(), p);
        break;
    default:
        break;
    }
}

void MouseMoveAt(TMDIChild& window, unsigned shift, int x, int y)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    if (session.EditMode == emPreview)
        return;
    Point p{x, y};
    SetPointerPoint(p);
    // The rulers mark where the pointer is.
    window.TrackRulers(x, y);
    TrackFocusUnderPointer(window, shift);
    UpdatePointerCursor(window, shift);
    const bool leftHeld = (shift & ssLeft) != 0;
    switch (session.EditMode) {
    case emText:
        // The provisional text follows the pointer while the button is held.
        if (shift == ssLeft)
            TextMousePress(window.Context(), p);
        break;
    case emMusic:
        if (shift == ssLeft) {
            window.ScrollToPoint(p);
            if (PlacingNow(window.Session())) {
                DrawToolGhost(score, session, false);
                const Point q = ClampedToPendingBand(session, p);
                SetObjectPosition(session.PendingObject, q.x, q.y);
                session.InsertX = session.PendingObject.x;
                CopyPendingToSlot(window.EditedScore(), window.Session());
                DrawToolGhost(score, session, true);
                Refresh(window.Context());
            }
        }
        break;
    case emBlockDrag:
        window.ScrollToPoint(p);
        ToggleBlockBand(window.PageSurface(), window.Settings());
        EditState.blockEnd = p;
        EditState.lastPoint = p;
        ToggleBlockBand(window.PageSurface(), window.Settings());
        Refresh(window.Context());
        break;
    case emDragObject:
        DragFocusObject(window, p, shift);
        break;
    case emDragStaves:
        if (leftHeld && !(p == EditState.lastPoint)) {
            ToggleDraggedStaveLines(score, window.PageSurface(), window.Settings(), session.CurStave, EditState.lastPoint.y);
            ToggleDraggedStaveLines(score, window.PageSurface(), window.Settings(), session.CurStave, y);
            EditState.lastPoint = p;
            window.SetImageCursor(CursorMoveStave);
            Refresh(window.Context());
        }
        break;
    case emBlockCopy:
    case emBlockMove:
        window.ScrollToPoint(p);
        if (!leftHeld && !g.targetMoved) {
            if ((shift & ssShift) || !g.blockHasFree) {
                // Music stays on its staves: the target moves along its
                // stave row (free objects may leave it with Shift).
                Point ref = session.BlockBottomRight;
                if (ValidStave(score, session.TargetFirstStave) && ValidStave(score, session.BlockFirstStave))
                    ref.y += score.Stave(session.TargetFirstStave).sy - score.Stave(session.BlockFirstStave).sy;
                SnapPointToAxis(p.x, p.y, ref, g.blockHasFree);
            }
            window.SetWorkingAreaLimits(session.TargetFirstStave, session.TargetLastStave);
            p.y = window.WorkingArea().Clamp(p.y);
            // The target's second corner is the anchor that follows the
            // pointer.
            const int dx = p.x - session.TargetBottomRight.x;
            const int dy = p.y - session.TargetBottomRight.y;
            if (dx != 0 || dy != 0) {
                ToggleTarget(session, window.PageSurface(), window.Settings());
                MovePoint(session.TargetTopLeft, dx, dy);
                MovePoint(session.TargetBottomRight, dx, dy);
                ToggleTarget(session, window.PageSurface(), window.Settings());
                Refresh(window.Context());
            }
        }
        break;
    case emCompress:
        if (leftHeld && session.CompressDirection == cdNone) {
            int direction = cdNone;
            if (x > session.InsertX + 5)
                direction = cdRight;
            else if (x < session.InsertX - 5)
                direction = cdLeft;
            if (direction != cdNone) {
                bool ok = false;
                PrepareCompress(score, session, session.CurStave, direction, session.InsertX, true, true,
                                window.Settings().LineLengthSetting, ok);
                session.CompressDirection = std::uint8_t(direction);
                Refresh(window.Context());
                if (!ok)
                    return;
            }
        }
        break;
    case emLine:
    case emHairpin:
    case emCurve:
    case emSymbol:
    case emShape:
        DrawingMouseMove(window.Context(), shift, p);
        break;
    case emTransient: {
        bool atLimit = false;
        window.imagescroll(x - EditState.lastPoint.x, y - EditState.lastPoint.y, atLimit);
        break;
    }
    default:
        break;
    }
    g.targetMoved = false;
}

void MouseUpAt(TMDIChild& window, int button, unsigned shift, int x, int y)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    const Point p{x, y};
    SetPointerPoint(p);
    const bool left = button == Qt::LeftButton;
    const bool right = button == Qt::RightButton;
    const bool middle = button == Qt::MiddleButton;
    const bool withShift = (shift & ssShift) != 0;
    if (session.EditMode == emTransient) {
        window.SetImageCursor(0);
    }
    switch (session.EditMode) {
    case emMusic:
        if (!left)
            break;
        if (withShift) {
            if (!window.IsEditable()) {
                ShowWarningOnce(kMsgSelectingNotAllowed, WarnBeginnerAndStandard, false);
            } else if (FindObjectAtPointer(window.Context())) {
                const int stave = session.FocusStave;
                const int object = session.FocusObject;
                window.SetMode(emMultiSelect);
                SelectionAdd(score, session, stave, object);
                DrawObject(window.EditedScore(), window.Session(), window.PageSurface(), std::uint16_t(stave), std::uint8_t(object), window.Settings().SelectingColour, 0, 0);
                EnableSelectionCommands(window, shift);
                ShowSelectionCount(window.Context());
                Refresh(window.Context());
            }
            break;
        }
        if (!PlacingNow(window.Session()))
            session.InsertX = x;
        window.ShowStaveCursor(true);
        Refresh(window.Context());
        break;
    case emBlockDrag: {
        if (!left)
            break;
        // The band comes off while the selection is drawn, and goes back on
        // (unchanged beneath it) while the dialog asks.
        ToggleBlockBand(window.PageSurface(), window.Settings());
        const RectSelection found = SelectObjectsInRect(score, session, window.Settings(), EditState.blockStart, EditState.blockEnd);
        if (!found.found || session.SelectionCount == 0) {
            session.InsertX = x;
            if (settings::UserLevel < 3)
                InformationBox(LoadStr(kMsgNothingEnclosed));
            window.SetMode(emMusic);
            Refresh(window.Context());
            break;
        }
        session.BlockFirstStave = std::uint16_t(found.firstStave);
        session.BlockLastStave = std::uint16_t(found.lastStave);
        Rect r{EditState.blockStart.x, EditState.blockStart.y, EditState.blockEnd.x, EditState.blockEnd.y};
        NormaliseRect(r);
        session.BlockTopLeft = Point{r.left, r.top};
        session.BlockBottomRight = Point{r.right, r.bottom};
        g.blockHasFree = MaskHasFreeTypes(found.typeMask);
        Frame().SetStatusDefaults("Select the action to be performed on the block");
        ToggleBlockBand(window.PageSurface(), window.Settings());
        Refresh(window.Context());
        const int result = g_chooser ? g_chooser(g.blockHasFree) : RunBlockModeAction(&window, window.ChangeSettings());
        MovePointerToPoint(window.Context(), session.BlockBottomRight);
        ToggleBlockBand(window.PageSurface(), window.Settings());
        RunBlockAction(window, result);
        break;
    }
    case emMultiSelect:
        if (!left)
            break;   // the right button's menu opened on the press
        if (!withShift) {
            window.SetMode(emMusic);
            break;
        }
        if (FindObjectAtPointer(window.Context())) {
            const int stave = session.FocusStave;
            const int object = session.FocusObject;
            if (SelectionContains(session, stave, object)) {
                SelectionToggle(session, stave, object);
                DrawObject(window.EditedScore(), window.Session(), window.PageSurface(), std::uint16_t(stave), std::uint8_t(object), window.Settings().InkColour, 0, 0);
            } else {
                SelectionAdd(score, session, stave, object);
                DrawObject(window.EditedScore(), window.Session(), window.PageSurface(), std::uint16_t(stave), std::uint8_t(object), window.Settings().SelectingColour, 0, 0);
            }
            EnableSelectionCommands(window, shift);
            ShowSelectionCount(window.Context());
            Refresh(window.Context());
        }
        break;
    case emDragObject: {
        const bool ctrlOnly = (shift & (ssShift | ssAlt | ssCtrl)) == ssCtrl;
        DropFocusObject(window, session.FocusStave, session.FocusObject, ctrlOnly);
        window.SetMode(session.PrevEditMode);
        window.ShowStaveCursor(true);
        Refresh(window.Context());
        break;
    }
    case emDragStaves: {
        window.SetImageCursor(0);
        const int stave = session.CurStave;
        const int dy = y - g.staveDragStartY;
        {
            EditTransaction edit(score, session,
                                 ValidStave(score, stave) ? UndoScope::MoveBelow(stave) : UndoScope::None());
            if (ValidStave(score, stave)) {
                const int last = laststaveonpage(score, score.Stave(stave).pagen);
                for (int n = stave; n <= last; ++n)
                    MoveStaveBy(score, n, dy);
            }
            window.SetMode(emMusic);
            edit.ChangedPage();
        }
        Refresh(window.Context());
        break;
    }
    case emPickStave:
        if (left) {
            window.SetCurrentStave(NearestStaveToPoint(score, x, y), true);
            if (ValidStave(score, session.CurStave))
                JustifyCurrent(score, session, x, true);
            session.InsertX = x;
            window.SetMode(emMusic);
            window.ShowStaveCursor(true);
        } else if (right) {
            window.SetMode(emMusic);
        }
        break;
    case emBlockCopy:
    case emBlockMove:
        if (left)
            blockaccept(window, session.EditMode, true);
        else if (right)
            blockreject(window, session.EditMode);
        break;
    case emCompress:
        CompressCommand(score, session, x);
        Refresh(window.Context());
        break;
    case emTransient:
        if (left || middle)
            EndMode(window.Context());
        break;
    case emHeader:
    case emFooter:
        if (settings::UserLevel < 4 && window.Settings().HintShowCounts[0] < 5) {
            ++window.ChangeSettings().HintShowCounts[0];
            if (MessageBoxes* boxes = GetMessageBoxes())
                boxes->Show(MessageKind::Warning, "Warning", LoadStr(kMsgHeaderFooterTextOnly));
        }
        break;
    case emSymbol:
    case emLine:
    case emCurve:
    case emHairpin:
    case emShape:
        DrawingMouseUp(window, button, shift, p);
        break;
    case emStaveEdit:
    case emText:
        // Stave edit and text entry keep their own mode.
        break;
    default:
        window.SetMode(emMusic);
        break;
    }
}

void FormMouseUp(TMDIChild& window, int button)
{
    const EditSession& session = window.Session();
    if (session.EditMode == emTransient && (button == Qt::LeftButton || button == Qt::MiddleButton))
        EndMode(window.Context());
}

// ---------------------------------------------------------------------------

void DrawRubberBand(const DrawSurface& surface, const FrameSettings& settings, const Point& corner1, const Point& corner2,
                    int kind)
{
    QImage* image = surface.Image();
    if (settings::PrintMode || !image || image->isNull())
        return;
    // A band that has not been pulled open yet is nothing to draw: the
    // first move takes it off before it was ever put on, and a pen wider
    // than a pixel would leave a speck there.
    if (corner1.x == corner2.x && corner1.y == corner2.y)
        return;
    Rect r{corner1.x, corner1.y, corner2.x, corner2.y};
    NormaliseRect(r);
    Canvas canvas(*image);
    if (kind == 1 && !settings.OutlineBlock) {
        canvas.SetPen(settings.PaperColour, 1, PenMode::NotXor);
        canvas.SetBrush(settings.BlockColour);
    } else {
        const Colour colour = kind == 1 ? settings.BlockColour : kind == 0 ? Colour(0xFF0000) : (settings.PaperColour ^ 0xFFFFFF);
        canvas.SetPen(colour, kind == 1 ? 2 : 1, PenMode::NotXor);
        canvas.SetClearBrush();
    }
    canvas.Rectangle(r.left, r.top, r.right, r.bottom);
}

void UpdatePointerCursor(TMDIChild& window, unsigned shift)
{
    const Score& score = window.EditedScore();
    const EditSession& session = window.Session();
    switch (session.EditMode) {
    case emLine:
    case emCurve:
    case emHairpin:
    case emCompress:
    case emHeader:
    case emFooter:
        return;
    default:
        break;
    }
    int cursor = 0;
    if (session.EditMode == emText) {
        cursor = (shift & ssLeft) ? -1 : ModeCursorNumber(emText);
    } else {
        const bool focus = ValidObject(score, session.FocusStave, session.FocusObject);
        if (!(shift & ssCtrl))
            cursor = focus ? CursorOverObject : ModeCursorNumber(session.EditMode);
        else if (!focus)
            cursor = StaveAtPoint(window.EditedScore(), Frame().CurrentPage(), PointerPoint()) >= 1 ? CursorMoveStave : CursorCtrlNoStave;
        else
            cursor = score.Stave(session.FocusStave).objects[session.FocusObject].typ == otBarline ? CursorCtrlBarline
                                                                                                     : CursorOverObject;
    }
    // Only a change of shape is passed on (the window puts the pointer
    // back so that a new shape shows at once).
    QWidget* image = window.MainImage();
    if (image && image->cursor().shape() == CursorShapeFor(cursor))
        return;
    window.SetImageCursor(cursor);
}

void LetGoOfHoverHighlight(TMDIChild& window)
{
    const int hs = std::exchange(EditState.hoverStave, -1);
    const int ho = std::exchange(EditState.hoverObject, -1);
    if (!ValidObject(window.EditedScore(), hs, ho))
        return;
    DrawObjectWithChord(window.EditedScore(), window.Session(), window.PageSurface(), std::uint16_t(hs), std::uint8_t(ho),
                        window.Settings().InkColour, 0);
    if (hs >= 1)
        window.RedrawAroundStave(hs, 0);
    Refresh(window.Context());
}

void TrackFocusUnderPointer(TMDIChild& window, unsigned shift)
{
    const Score& score = window.EditedScore();
    EditSession& session = window.Session();
    // The object lit so far (finding the focus lets go of its highlight).
    const int hs = EditState.hoverStave;
    const int ho = EditState.hoverObject;
    FindObjectAtPointer(window.Context());
    if (!window.IsEditable())
        return;
    if (session.FocusStave == hs && session.FocusObject == ho)
        return;
    const bool found = ValidObject(score, session.FocusStave, session.FocusObject);
    if ((shift & ssLeft) == 0 && session.EditMode == emMusic && !PlacingNow(window.Session()))
        window.ShowStaveCursor(!found);
    const bool hoverValid = ValidObject(score, hs, ho);
    if (!found) {
        session.FocusStave = -1;
        session.FocusObject = -1;
        SetFocusSelected(session, false);
        LetGoOfHoverHighlight(window);
        Refresh(window.Context());
        return;
    }
    const bool shape = score.Stave(session.FocusStave).objects[session.FocusObject].typ == otDrawobject;
    if (shape)
        DrawObject(window.EditedScore(), window.Session(), window.PageSurface(), std::uint16_t(session.FocusStave), std::uint8_t(session.FocusObject),
                   window.Settings().EditColour, 0, 0);
    if (hoverValid && (hs == 0 || score.Stave(hs).pagen == Frame().CurrentPage()))
        DrawObjectWithChord(window.EditedScore(), window.Session(), window.PageSurface(), std::uint16_t(hs), std::uint8_t(ho), window.Settings().InkColour, 0);
    EditState.hoverStave = session.FocusStave;
    EditState.hoverObject = session.FocusObject;
    if (!shape) {
        const bool selected =
            session.EditMode == emMultiSelect && SelectionContains(session, session.FocusStave, session.FocusObject);
        DrawFocusHighlight(selected ? window.Settings().SelectingColour : window.Settings().EditColour, false);
    }
    Refresh(window.Context());
}

void DropFocusObject(TMDIChild& window, int stave, int object, bool ctrlOnly)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    // The drop is the edit: the staves as they were are saved for undo,
    // then the dragged copies take their place.
    StaveCopies dragged = std::exchange(g.dragged, StaveCopies());
    if (dragged.Empty() || !ValidObject(score, stave, object))
        return;
    std::optional<EditTransaction> edit;
    try {
        edit.emplace(score, session, UndoScope::Staves(dragged.First(), dragged.Last()));
    } catch (const std::system_error& error) {
        // The move is made all the same, without its undo record.
        ErrorBox(error.what());
        edit.emplace(score, session, UndoScope::None());
    }
    const bool moved = dragged.DifferFromScore();
    if (moved) {
        dragged.Exchange();
        // Objects keep their index (the window holds them): nothing to pack.
        edit->Repaint(dragged.First(), dragged.Last());
    } else {
        edit->Cancel();
    }
    const TScoreObject& o = score.Stave(stave).objects[object];
    if (ctrlOnly && o.typ == otBarline) {
        if (moved)
            RespaceDraggedBar(window, *edit, stave, object);
    } else if (ctrlOnly && DragsGroup(o)) {
        DrawSelection(window.Settings().InkColour, false);
        session.SelectionCount = 0;
    }
    edit->Commit();
    window.ShowStaveCursor(false);
    if (stave >= 1)
        window.SetCurrentStave(stave, true);
    window.ShowStaveCursor(true);
}

void CancelDrag(TMDIChild& window)
{
    const Score& score = window.EditedScore();
    EditSession& session = window.Session();
    if (session.EditMode == emDragObject) {
        const StaveCopies dragged = std::exchange(g.dragged, StaveCopies());
        session.SelectionCount = 0;
        window.SetMode(session.PrevEditMode);
        // The feedback goes: the staves are drawn as the score has them.
        if (!dragged.Empty())
            window.Repaint(DragDamage(dragged));
        window.ShowStaveCursor(true);
    } else if (session.EditMode == emDragStaves) {
        ToggleDraggedStaveLines(score, window.PageSurface(), window.Settings(), session.CurStave, EditState.lastPoint.y);
        window.SetImageCursor(0);
        window.SetMode(emMusic);
    } else {
        return;
    }
    Refresh(window.Context());
}

void EndStaveEdit(TMDIChild& window)
{
    const Score& score = window.EditedScore();
    EditSession& session = window.Session();
    if (session.DragObject >= 1 && ValidObject(score, session.CurStave, session.DragObject))
        DrawObject(window.EditedScore(), window.Session(), window.PageSurface(), session.CurStave, session.DragObject, window.Settings().InkColour, 0, 0);
    session.DragObject = 0;
    Refresh(window.Context());
}

void endlinemode(const CommandContext& context)
{
    AbandonLineDrawing(context.view.PageSurface(), context.settings);
    EndMode(context);
    Refresh(context);
}

// ---------------------------------------------------------------------------
// Blocks

void SetBlockActionChooser(BlockActionChooser chooser) { g_chooser = chooser; }

bool BlockHasFreeObjects() { return g.blockHasFree; }

void RunBlockAction(TMDIChild& window, int result)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    switch (result) {
    case bmrCopyOnce:
    case bmrMove:
    case bmrCopyMany:
        ShowBlockTargetMode(window, result);
        break;
    case bmrDelete: {
        EditTransaction edit(score, session, UndoScope::None());
        DeleteBlock(score, session, edit);
        edit.AtCommit([&score, &session] { RenumberAllBars(score, session, PerformanceTiming()); });
        ResetSelectionBox(session);
        window.SetMode(emMusic);
        edit.Commit();
        window.ShowStaveCursor(true);
        break;
    }
    case bmrAlterAttributes:
        window.Commands().Run("acChgAttr");
        window.SetMode(emMusic);
        RepaintBlock(window);
        ResetSelectionBox(session);
        break;
    case bmrAlignHorizontal:   // one x
    case bmrAlignVertical: {   // one y
        const bool vertical = result == bmrAlignHorizontal;
        const int first = session.BlockFirstStave;
        const int last = session.BlockLastStave;
        {
            EditTransaction edit(score, session, UndoScope::Staves(first, last));
            if (!AlignObjectsInBox(score, session, vertical, true)) {
                // Nothing moved: the records are taken back and the
                // selection's colours go.
                edit.Cancel();
                RepaintBlock(window);
            } else if (vertical) {
                // Objects on one x may now stand out of order.
                edit.Changed(first, last);
            } else {
                edit.Repaint(first, last);
            }
        }
        ResetSelectionBox(session);
        window.SetMode(emMusic);
        break;
    }
    case bmrPictureFile:
    case bmrPictureToClipboard: {
        RepaintBlock(window);
        window.SetMode(emMusic);
        const Point& topLeft = session.BlockTopLeft;
        const Point& bottomRight = session.BlockBottomRight;
        const QImage picture = BlockPicture(window, Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
        if (result == bmrPictureFile)
            SaveBlockPicture(picture);
        else
            CopyBlockPictureToClipboard(picture);
        break;
    }
    default:   // Cancel
        RepaintBlock(window);
        window.SetMode(emMusic);
        break;
    }
    Refresh(window.Context());
}

void blockaccept(TMDIChild& window, int mode, bool /*fromMouse*/)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    const bool move = mode == ModeMoveTarget;
    const bool copyMany = mode == ModeCopyTarget && !g.copyOnce;
    ToggleTarget(session, window.PageSurface(), window.Settings());
    {
        // The page shown is the target's; it is repainted once the copy and
        // the change of mode are done.
        EditTransaction edit(score, session, UndoScope::None());
        // A refused copy cancels the edit; the page still shows the end of
        // the target.
        if (!CopyBlockDefault(score, session, edit, move))
            window.Repaint(EditDamage::Page());
        MovePointerToPoint(window.Context(), session.TargetBottomRight);
        session.InsertX = session.TargetBottomRight.x;
        if (!copyMany) {
            ShowTargetStave(window);
            window.SetMode(emMusic);
            session.SelectionCount = 0;
        }
        edit.ChangedPage();
    }
    if (copyMany) {
        window.ShowStaveCursor(false);
        ToggleTarget(session, window.PageSurface(), window.Settings());
    }
    Refresh(window.Context());
}

void blockreject(TMDIChild& window, int /*mode*/)
{
    EditSession& session = window.Session();
    ShowTargetStave(window);
    window.SetMode(emMusic);
    session.SelectionCount = 0;
    window.Repaint(EditDamage::Page());
    Refresh(window.Context());
}

void MoveBlockToOtherPage(TMDIChild& window, int direction)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    if (!ValidStave(score, session.TargetFirstStave) || !ValidStave(score, session.TargetLastStave))
        return;
    const int n = session.TargetLastStave - session.TargetFirstStave + 1;
    const int page = score.Stave(session.TargetFirstStave).pagen;
    const int lastPage = score.Stave(score.NStaves).pagen;
    if (direction > 0 && page < lastPage) {
        const int nextCount = CountStavesOnPage(score, std::uint16_t(page + 1));
        if (nextCount < n && session.TargetLastStave == laststaveonpage(score, std::uint16_t(page))) {
            const std::string staveWord = settings::Terminology == 1 ? "staff" : "stave";
            const std::string only = nextCount == 1 ? "1 " + staveWord : std::to_string(nextCount) + " staves";
            char text[512];
            std::snprintf(text, sizeof text, LoadStr(kMsgNextPageTooFull).c_str(), nextCount == 1 ? "is" : "are", only.c_str(), n);
            ErrorBox(text);
            return;
        }
    }
    g.targetMoved = true;
    ToggleTarget(session, window.PageSurface(), window.Settings());
    const int oldFirst = session.TargetFirstStave;
    const int oldLast = session.TargetLastStave;
    int first = oldFirst;
    int last = oldLast;
    do {
        first += direction;
        last += direction;
    } while (first > 1 && last < score.NStaves && score.Stave(first).pagen != score.Stave(last).pagen);
    if (first < 1 || last > score.NStaves || score.Stave(first).pagen != score.Stave(last).pagen) {
        ErrorBox(LoadStr(kMsgBlockOverTwoPages));
        ToggleTarget(session, window.PageSurface(), window.Settings());
        Refresh(window.Context());
        return;
    }
    session.TargetFirstStave = std::uint16_t(first);
    session.TargetLastStave = std::uint16_t(last);
    const int newPage = score.Stave(first).pagen;
    const bool pageChanged = newPage != page;
    if (pageChanged) {
        // (The window's page change would move the block target again.)
        Frame().SetCurrentPage(std::uint16_t(newPage));
        window.Repaint(EditDamage::Page());
        window.ShowStaveCursor(false);
    }
    session.TargetTopLeft.y += score.Stave(first).sy - score.Stave(oldFirst).sy;
    session.TargetBottomRight.y += score.Stave(last).sy - score.Stave(oldLast).sy;
    window.ScrollToPoint(session.TargetTopLeft);
    window.ScrollToPoint(session.TargetBottomRight);
    ToggleTarget(session, window.PageSurface(), window.Settings());
    MovePointerToPoint(window.Context(), session.TargetBottomRight);
    window.SetWorkingAreaLimits(session.TargetFirstStave, session.TargetLastStave);
    Refresh(window.Context());
}

namespace {

// The block target moved so that its first stave becomes t, with the page
// of t shown.
void MoveTargetTo(TMDIChild& window, int t)
{
    const Score& score = window.EditedScore();
    const EditSession& session = window.Session();
    MoveBlockToOtherPage(window, t - session.TargetFirstStave);
    if (ValidStave(score, t))
        Frame().SetCurrentPage(score.Stave(t).pagen);
}

} // namespace

void FitBlockInSystem(TMDIChild& window, int direction)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    const int t = FitBlockTargetStave(score, session, direction);
    if (t == 0)
        ErrorBox("Cannot fit block into target system.");
    else
        MoveTargetTo(window, t);
}

void MoveTargetByPages(TMDIChild& window, int d)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    if (const int t = TargetStaveByPages(score, session, d))
        MoveTargetTo(window, t);
}

void RedrawSelection(TMDIChild& window)
{
    Score& score = window.EditedScore();
    const EditSession& session = window.Session();
    const int page = Frame().CurrentPage();
    const int first = firststaveonpage(score, std::uint16_t(page));
    const int last = laststaveonpage(score, std::uint16_t(page));
    if (first < 1)
        return;
    if (last - first + 1 >= 256) {
        window.Repaint(EditDamage::Page());
        return;
    }
    std::bitset<257> marked;
    for (int k = 1; k <= session.SelectionCount; ++k) {
        const int s = session.Selection[k].stave;
        if (s >= first && s <= last)
            marked.set(std::size_t(s - first + 1));
    }
    // Each run of staves that hold selected objects, widened to whole
    // systems by the repaint.
    for (int offset = 1; offset <= last - first + 1;) {
        if (!marked.test(std::size_t(offset))) {
            ++offset;
            continue;
        }
        int end = offset;
        while (end + 1 <= last - first + 1 && marked.test(std::size_t(end + 1)))
            ++end;
        window.Repaint(EditDamage::Staves(first + offset - 1, first + end - 1));
        offset = end + 1;
    }
    Refresh(window.Context());
}

void InstallMouseCommands(ScoreCommands& commands)
{
    ScoreCommand compress;
    compress.name = "pushleft";
    compress.caption = "Compre&ss Left or right";
    compress.menu = "&Stave";
    compress.hint = "Compress the music to get more in";
    // The pick that follows chooses the side and the object to compress to.
    compress.run = [](CommandContext& context) {
        if (context.session.EditMode == emMusic)
            context.view.SetMode(emCompress);
    };
    commands.Add(compress);
}
