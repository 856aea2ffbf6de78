/*
 * Turns presses, moves and releases on the score page into edits, according to the session's edit
 * mode. The Qt entry points reduce an event to a button, a modifier mask and a point, and
 * MouseDownAt, MouseMoveAt and MouseUpAt switch on the mode: a press usually starts a gesture,
 * moves draw its feedback and the release carries it out. State between events lives in the
 * session (focus, selection, block and target corners) and in the view's edit state (last point,
 * drag copies, hover). Bands and dragged stave lines are drawn by not-XOR, so each drawing must be
 * matched by one at the same place. Object drags work in copies of the staves, and changes to the
 * score go through an EditTransaction.
 */
#include "window/gui/mouse_editing.h"
#include "window/gui/drawing_modes.h"

#include "dialogs/block_mode_action_dialog.h"
#include "layout/bar_numbers.h"
#include "model/horizontal_measures.h"
#include "layout/justify.h"
#include "model/block_state.h"
#include "model/block_targets.h"
#include "model/blocks.h"
#include "model/curve_chains.h"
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
#include "window/gui/block_picture.h"
#include "window/gui/command_context.h"
#include "window/gui/curve_commands.h"
#include "window/text_commands.h"
#include "window/gui/mode_table.h"
#include "window/gui/object_menus.h"
#include "window/gui/pending_object.h"
#include "window/gui/pointer_focus.h"
#include "window/gui/score_commands.h"
#include "window/gui/text_typing.h"
#include "window/placing.h"
#include "window/pointer_hits.h"
#include "window/gui/keyboard_movement.h"
#include "window/status_texts.h"
#include "window/working_area.h"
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
// Cursor numbers that UpdatePointerCursor picks while the pointer hovers. The first two need Ctrl
// held, over no stave and over a bar line; the last shows with Ctrl over a stave and stays on
// while that stave is dragged.
constexpr int CursorCtrlNoStave = 16;
constexpr int CursorCtrlBarline = 17;
constexpr int CursorOverObject = 18;
constexpr int CursorMoveStave = 19;

// When set, this answers for the block dialog in MouseUpAt: it gets the flag for free objects and
// returns a bmr result. Null means RunBlockModeAction is asked instead.
BlockActionChooser g_chooser = nullptr;

// Folds the modifiers and the left button into one mask. Qt leaves the released button out of
// buttons() on a release, so ssLeft is absent when the left button comes up; MouseUpAt therefore
// takes the button as its own argument. The right and middle buttons leave no bit, so a mask equal
// to ssLeft means the left button with no Shift, Alt or Ctrl.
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

// Stave 0, the page level, is accepted here, while objects count from 1. The stave pointer is
// tested before nobj is read, so the -1 that marks no focus or no hover is refused before it can
// index anything.
bool ValidObject(const Score& score, int stave, int object)
{
    return stave >= 0 && stave <= score.NStaves && score.Staves[stave] && object >= 1
           && object <= score.Stave(stave).nobj;
}

// Unlike ValidObject this refuses stave 0, because its callers need a real stave with lines, a
// page and a position.
bool ValidStave(const Score& score, int stave)
{
    return stave >= 1 && stave <= score.NStaves && score.Staves[stave];
}

// A Ctrl drag of the object moves its group (TGroupDrag).
bool DragsGroup(const TScoreObject& o)
{
    return ObjectKind(o.typ).groupDrag != TGroupDrag::None;
}

// Drawing in this file goes to the page surface; update() then asks Qt to paint the widget later,
// so several calls in one event cost little. A view without a page widget is left alone.
void Refresh(const CommandContext& context)
{
    if (PageWidget(context.view))
        PageWidget(context.view)->update();
}

void EndMode(const CommandContext& context)
{
    // The hand can be taken up from music, header or footer. Going back to the header or footer
    // keeps the user in the band being edited, while a previous mode of another sort gives way to
    // music.
    const EditSession& session = context.session;
    context.view.SetMode(IsHeaderFooterMode(session.PrevEditMode) ? session.PrevEditMode : std::uint8_t(emMusic));
}

Point ClampedToPendingBand(const EditSession& session, const TEditState& edit, Point p)
{
    // Only notes and multi-bar rests are held to pendingLimits; for other pending kinds the point
    // passes through unchanged.
    if (IsBandedPending(session))
        ClampPointToRect(edit.pendingLimits, p.x, p.y);
    return p;
}

// Saturates instead of wrapping, so an x of 40000 becomes 32767 and not a negative position on the
// far side of the page.
std::int16_t Short(long v) { return std::int16_t(std::clamp<long>(v, -32768, 32767)); }

// ---------------------------------------------------------------------------
// Dragging the focus object

void GroupDrag(const CommandContext& context, const Point& p)
{
    // One step of a Ctrl drag: the companions of the focus object are found afresh, wiped from the
    // old place, shifted by the distance since lastPoint and drawn at the new one. It is reached
    // through DragFocusObject, so the staves changed here are the drag's copies.
    Score& score = context.score;
    EditSession& session = context.session;
    const std::vector<TSelectionEntry>& selection = session.Selection;
    TScoreObject& focus = score.Stave(session.FocusStave).objects[session.FocusObject];
    const int dx = p.x - context.view.Edit().lastPoint.x;
    const int dy = p.y - context.view.Edit().lastPoint.y;
    // A stave row gathers objects of the same type at the same y on one stave and moves them both
    // ways. Otherwise the group is the same type at the same x across the system, and only x
    // changes, so the members stay at their own heights.
    if (ObjectKind(focus.typ).groupDrag == TGroupDrag::StaveRow) {
        SelectStaveObjects(score, session, session.FocusStave, TypeBit(focus.typ), focus.y);
        // Drawing in the paper colour erases, so it has to come before the coordinates change;
        // afterwards the old places would no longer be known.
        DrawSelection(context.settings.PaperColour, false);
        for (int k = 1; k <= session.SelectionCount; ++k) {
            TScoreObject& o = score.Stave(selection[k].stave).objects[selection[k].object];
            o.x = Short(o.x + dx);
            o.y += dy;
        }
        // Erasing also cuts through the stave lines the objects stood on, so the lines are
        // restored before the objects are drawn in the edit colour on top of them.
        DrawStaveLinesColour(score, context.view.Pages()->PageSurface(), session.FocusStave, context.settings.InkColour);
        DrawSelection(context.settings.EditColour, false);
    } else {
        const int type = focus.typ;
        SelectSystemObjects(score, session, session.FocusStave, TypeBit(type), focus.x);
        const StaveRange system = GetStaveGroup(score, session.FocusStave);
        DrawStaveLinesRange(score, context.view.Pages()->PageSurface(), system.first, system.last, context.settings.InkColour);
        if (type == otNote) {
            // Notes are wiped together with their chord, as stems and other chord parts would stay
            // behind if only the selected notes were painted over.
            for (int k = 1; k <= session.SelectionCount; ++k)
                DrawObjectWithChord(score, session, context.view.Pages()->PageSurface(), selection[k].stave, selection[k].object, context.settings.PaperColour, 0);
        } else {
            DrawSelection(context.settings.PaperColour, false);
        }
        // Holds each stave once, however many of its notes moved, so that the layout below runs
        // once for each stave. Notes at one x on staves 3, 3 and 4 give 3 and 4.
        std::vector<int> touched;
        for (int k = 1; k <= session.SelectionCount; ++k) {
            TScoreObject& o = score.Stave(selection[k].stave).objects[selection[k].object];
            o.x = Short(o.x + dx);
            if (type == otNote && std::find(touched.begin(), touched.end(), selection[k].stave) == touched.end())
                touched.push_back(selection[k].stave);
        }
        // Moved notes are laid out again at their new x.
        for (int n : touched) {
            // The validated marks are cleared before the layout so that it does not rest on
            // results from the old x. focus is a reference into the stave, so focus.x is read
            // after the loop above has moved the selection.
            ClearNoteValidated(score, n);
            LayoutChord(score, n, focus.x, true);
        }
        DrawStaveLinesRange(score, context.view.Pages()->PageSurface(), system.first, system.last, context.settings.InkColour);
        DrawSelection(context.settings.EditColour, false);
    }
    context.view.Edit().lastPoint = p;
    Refresh(context);
}

// One step of an object drag: erase, move, repair what the erasing damaged, draw again. A Ctrl
// drag of a kind with a group goes to GroupDrag instead. DragFocusObject must have put the stave
// copies in the score first, because the object is changed in place.
void MoveDraggedObject(const CommandContext& context, Point p, unsigned shift)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (!ValidObject(score, session.FocusStave, session.FocusObject))
        return;
    TScoreObject& o = score.Stave(session.FocusStave).objects[session.FocusObject];
    const bool ctrl = (shift & ssCtrl) != 0;
    if (ctrl && DragsGroup(o)) {
        GroupDrag(context, p);
        return;
    }
    // Clamped only after the group branch, so a group drag is not held to dragLimits. From here on
    // p is the point the object may really go to, and the distances below are worked out from it.
    ClampPointToRect(context.view.Edit().dragLimits, p.x, p.y);
    const bool noteOrCurve = o.typ == otNote || o.typ == otCurve;
    if (noteOrCurve) {
        // Notes and curves are wiped as a highlight and other kinds as a focus object, and the
        // same test picks the matching call when the object is drawn again below. The two must
        // agree, or traces of the old drawing remain.
        DrawFocusHighlight(context.settings.PaperColour, true);
        if (o.typ == otNote)
            RedrawNeighbours(score, session, context.view.Pages()->PageSurface(), std::uint16_t(session.FocusStave),
                             std::uint8_t(session.FocusObject), 20,
                             AllObjectTypes, context.settings.InkColour);
    } else {
        DrawFocusObject(context.settings.PaperColour, true, false);
    }
    if (!ValidObject(score, session.FocusStave, session.FocusObject))
        return;   // the focus lay on another page
    // The kind moves or reshapes the object by the handle held.
    const TPointerDrag drag{p.x - context.view.Edit().lastPoint.x, p.y - context.view.Edit().lastPoint.y,
                            Point{p.x - context.view.Edit().mouse.pressPoint.x, p.y - context.view.Edit().mouse.pressPoint.y}, context.view.Edit().mouse.dragStartObject, GrabbedPart,
                            (shift & ssShift) != 0};
    // A kind with its own handler decides what the held part does. It is given the last step, the
    // whole distance since the press and the object as it was at the press, so it can work from
    // either.
    if (const auto pointerDrag = ObjectKind(o.typ).pointerDrag) {
        pointerDrag(o, drag);
    } else {
        // The general move: x follows the pointer step by step. Kinds that are not freely placed
        // keep the y they had at the press, and Shift does the same for free ones, even bringing
        // back a y changed earlier in the drag. An object pressed at y 200 and now at 230 returns
        // to 200 once Shift is held.
        o.x = Short(o.x + drag.dx);
        o.y = ObjectKind(o.typ).freelyPlaced && !drag.shift ? o.y + drag.dy : drag.start.y;
    }
    if (o.typ == otBarline) {
        const StaveRange system = GetStaveGroup(score, session.FocusStave);
        for (int n = system.first + 1; n <= system.last; ++n)
            RedrawStaveLines(score, context.view.Pages()->PageSurface(), n);
    } else if (o.typ == otNote) {
        // A note at a new x may join or leave a chord, so the marks of the whole stave are cleared
        // before its chord is laid out.
        o.note.validated = 0;
        ClearNoteValidated(score, session.FocusStave);
        LayoutChord(score, session.FocusStave, o.x, true);
    }
    session.PendingObject = o;
    if (noteOrCurve)
        DrawFocusHighlight(context.settings.EditColour, false);
    else
        DrawFocusObject(context.settings.EditColour, false, false);
    // The clamped point is kept, not the pointer's, so the next step counts from where the object
    // stands. With a right limit of 300 and the pointer at 350, lastPoint.x is 300; coming back to
    // 320 clamps to 300 again and moves nothing, and the object follows once the pointer is left
    // of 300.
    context.view.Edit().lastPoint = p;
    Refresh(context);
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
void DragFocusObject(const CommandContext& context, Point p, unsigned shift)
{
    if (context.view.Edit().mouse.dragged.Empty())
        return;
    // The guard needs its name: an unnamed temporary would end at its own semicolon, and the move
    // would then act on the score's own staves.
    StaveCopies::Standing dragged(context.view.Edit().mouse.dragged);
    MoveDraggedObject(context, p, shift);
}

// The part of the page the feedback of a drag of the staves may have drawn on.
EditDamage DragDamage(const StaveCopies& dragged)
{
    // A drag that includes stave 0 concerns page-level objects, which no range of staves bounds,
    // so the whole page is repainted.
    if (dragged.First() < 1)
        return EditDamage::Page();
    return EditDamage::Staves(dragged.First(), dragged.Last());
}

// ---------------------------------------------------------------------------
// Rubber bands and stave drags

void ToggleBlockBand(const DrawSurface& surface, const TEditState& edit)
{
    // A second call with the same corners takes the band off again. Code that changes blockStart
    // or blockEnd must therefore call this once before the change and once after it.
    DrawRubberBand(surface, edit.blockStart, edit.blockEnd, 1);
}
// Works like the block band but on the target's corners in the session: toggle, move the corners,
// toggle.
void ToggleTarget(const EditSession& session, const DrawSurface& surface)
{
    DrawRubberBand(surface, session.TargetTopLeft, session.TargetBottomRight, 0);
}

// The stave's lines drawn (or, drawn again, removed) at y by not-XOR.
void ToggleDraggedStaveLines(const Score& score, const DrawSurface& surface, int stave, int y)
{
    if (!ValidStave(score, stave))
        return;
    const TStave& s = score.Stave(stave);
    DrawStaveLinesXor(score, surface, stave, s.minx, y, surface.Settings().EditColour, s.lines, s.maxx);
}

void ShowBlockTargetMode(const CommandContext& context, int result)
{
    Score& score = context.score;
    EditSession& session = context.session;
    session.TargetFirstStave = session.BlockFirstStave;
    session.TargetLastStave = session.BlockLastStave;
    // The target starts on the block; its second corner is where the pointer
    // was put, and follows the pointer from now on.
    session.TargetTopLeft = session.BlockTopLeft;
    session.TargetBottomRight = session.BlockBottomRight;
    ToggleTarget(session, context.view.Pages()->PageSurface());
    // No jump to another page has happened yet, so the first move of the pointer may already carry
    // the target along.
    context.view.Edit().mouse.targetMoved = false;
    // Both kinds of copy share the copy target mode; this flag alone tells blockaccept whether to
    // leave the mode after the first copy or to stay for more.
    context.view.Edit().mouse.copyOnce = result == bmrCopyOnce;
    context.view.SetMode(result == bmrMove ? ModeMoveTarget : ModeCopyTarget);
    RenumberAllBars(score, session, PerformanceTiming());
    Refresh(context);
}

// The first stave of the block target becomes current and its page the
// page shown (drawn by the caller).
void ShowTargetStave(const CommandContext& context)
{
    const Score& score = context.score;
    const EditSession& session = context.session;
    if (!ValidStave(score, session.TargetFirstStave))
        return;
    context.session.SetCurrentPage(score.Stave(session.TargetFirstStave).pagen);
    context.view.SetCurrentStave(session.TargetFirstStave, false);
}

// Selected objects of the freely placed kinds.
bool MaskHasFreeTypes(std::uint32_t mask)
{
    // Bit n of the mask stands for object type n, so 0x12 means types 1 and 4. The loop stops at
    // 32 because shifting a 32-bit value by its full width is undefined.
    for (int type = 0; type < ObjectTypeCount && type < 32; ++type)
        if (((mask >> type) & 1) != 0 && ObjectKind(type).freelyPlaced)
            return true;
    return false;
}

// Gathers facts about the selection in one pass, then switches each command by them. Entries that
// no longer name an object are skipped but still counted in SelectionCount, so a test such as
// notes == SelectionCount fails when the selection holds anything besides notes.
void EnableSelectionCommands(const CommandContext& context, unsigned shift)
{
    const Score& score = context.score;
    const EditSession& session = context.session;
    ScoreCommands& c = context.view.Commands();
    int notes = 0;
    // Starts above any expected stave so that the first note sets it. Without notes the difference
    // to highStave is meaningless, which is why the test for neighbouring staves also asks for two
    // notes.
    int lowStave = 10000;
    int highStave = 0;
    int firstDuration = -1;
    bool equalValues = true;
    bool oneStave = true;
    double total = 0;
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
        }
    }
    // The count of the whole selection is compared too, so two notes with a clef beside them do
    // not pass as a pair.
    const bool twoNotes = notes == 2 && session.SelectionCount == 2;
    const bool adjacent = notes == 2 && highStave - lowStave <= 1;
    c.SetEnabled("acCrossStaveBeam", twoNotes && adjacent);
    c.SetEnabled("acbeamtremulo", twoNotes && adjacent && equalValues);
    // Rounding removes floating-point residue before the remainder is taken. Three quavers are 64
    // each, 192 in all, and divide by 3; two quavers give 128, which leaves 2, so triplets stay
    // disabled.
    const long long units = (long long)(total + 0.5);
    c.SetEnabled("tbtriplets", notes >= 1 && notes == session.SelectionCount && oneStave && units % 3 == 0,
                 "Shift+click the notes to make into triplets, and nothing else: notes of one stave whose values "
                 "add up to three equal parts (three quavers, say)");
    c.SetEnabled("tbtuplet", twoNotes && oneStave);
    c.SetEnabled("tbhrest", rests >= 2 && rests == session.SelectionCount);
    // Its own test asks for two rests that can be merged.
    c.SetEnabled("acmultbarcompress", session.SelectionCount == 2);
    int curveStave = 0;
    // Asks for the points themselves and treats an empty answer as nothing to merge. curveStave is
    // filled only because the call requires it.
    c.SetEnabled("acMerge2curves", !CurvePointsToMerge(score, session, curveStave).empty());
    const bool slur = twoNotes && oneStave;
    c.SetEnabled("tbslur", slur, SlurNeedsTwoNotesOfOneStave);
    c.SetEnabled("tbslurover", slur, SlurNeedsTwoNotesOfOneStave);
    // The two slur actions swap visibility, so one shows at a time and Shift selects the second.
    // Action may return null, hence the tests.
    if (QAction* a = c.Action("tbslur"))
        a->setVisible((shift & ssShift) == 0);
    if (QAction* a = c.Action("tbslurover"))
        a->setVisible((shift & ssShift) != 0);
}

// ---------------------------------------------------------------------------
// Bar re-spacing after a Ctrl drag of a bar line

void RespaceDraggedBar(const CommandContext& context, EditTransaction& edit, int stave, int object)
{
    // Collects the x of the system's bar lines as seen on the dragged stave, before and after the
    // drag, and lets JustifySystemBars carry the music between them. With the music starting at
    // 100 and lines at 300, 500 and 700, dragging the second from 500 to 540 gives now = 100, 300,
    // 540, 700 and before = 100, 300, 500, 700, with dragged = 2.
    Score& score = context.score;
    const StaveRange system = GetStaveGroup(score, stave);
    bool barFirst = false;
    const int start = StavesMusicStartEx(score, system.first, system.last, barFirst);
    BarlinePositions now{};
    now[0] = start;
    int count = 0;
    int dragged = 0;
    const TStave& s = score.Stave(stave);
    // Index 0 is taken by the start of the music, so lines count from 1, and the limit keeps the
    // index at 255 or below.
    for (int i = 1; i <= s.nobj && count < 255; ++i) {
        const TScoreObject& o = s.objects[i];
        // Lines at or left of the start of the music bound no bar and are left out. If the dragged
        // line was dropped there, dragged stays 0 and the function returns without spacing
        // anything again.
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
    before[std::size_t(dragged)] = context.view.Edit().mouse.dragStartObject.x;
    score.Stave(stave).objects[object].x = Short(context.view.Edit().mouse.dragStartObject.x);
    // Justifying may move music on the other staves too, so the system is saved before it begins.
    if (system.last > system.first)
        edit.Save(UndoScope::System(score, stave));
    const int after = dragged < count ? dragged + 1 : dragged;
    // The width must take in the last bar line in both lists, since a line dragged to the right
    // may lie beyond the page image or the stave's end.
    const int W = std::max({context.view.PageImageWidth(), int(score.Stave(system.first).maxx), int(now[std::size_t(count)]),
                            int(before[std::size_t(count)])});
    JustifySystemBars(score, stave, W, before, now, dragged - 1, after, DensityKinds);
    // Objects move along x in order: nothing to pack.
    edit.Repaint(system.first, system.last);
}

// The block's staves drawn again without the selection's colours (the
// block's commands that change nothing).
void RepaintBlock(const CommandContext& context)
{
    const EditSession& session = context.session;
    context.view.Repaint(EditDamage::Staves(session.BlockFirstStave, session.BlockLastStave));
}

} // namespace mouse_editing_detail

using namespace mouse_editing_detail;

// These objects belong to a stave, so while they are pending the pointer's point is clamped to
// pendingLimits before it is used. Placing code here must go through ClampedToPendingBand for
// that.
bool IsBandedPending(const EditSession& session)
{
    return session.PendingObject.typ == otNote
           || (session.PendingObject.typ == otSymbolRow && session.PendingObject.sy == SymMultiBarRest);
}

// ---------------------------------------------------------------------------
// Entry points

void MainImageMouseDown(const CommandContext& context, QMouseEvent& event)
{
    // The three wrappers strip the Qt event down to plain values and hand them on, so the
    // functions ending in At hold all the behaviour and can be called without an event.
    const QPoint p = event.position().toPoint();
    MouseDownAt(context, int(event.button()), ShiftOf(event), p.x(), p.y());
}

void MainImageMouseMove(const CommandContext& context, QMouseEvent& event)
{
    const QPoint p = event.position().toPoint();
    MouseMoveAt(context, ShiftOf(event), p.x(), p.y());
}

void MainImageMouseUp(const CommandContext& context, QMouseEvent& event)
{
    const QPoint p = event.position().toPoint();
    MouseUpAt(context, int(event.button()), ShiftOf(event), p.x(), p.y());
}

void MainImageDblClick(const CommandContext& context, QMouseEvent& /*event*/)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // Qt sends the first press and release before the double click, so a left press in music mode
    // has already brought the pending object to the clicked x, and only the placing itself is left
    // to do.
    if (session.EditMode == emMusic && PlacingNow(session, context.view.Edit()))
        PlacePendingObject(score, session, context.view.Edit(), false);
}

// Starts a gesture: records the points it will be measured from and switches the mode, after which
// MouseMoveAt and MouseUpAt take over. A press that starts nothing sets the insertion point and
// the current stave.
void MouseDownAt(const CommandContext& context, int button, unsigned shift, int x, int y)
{
    Score& score = context.score;
    EditSession& session = context.session;
    const Point p{x, y};
    // The pointer's point is stored first because the searches below, such as FindObjectAtPointer,
    // take no coordinates and depend on the stored one.
    SetPointerPoint(context.view.Edit(), p);
    if (session.EditMode == emNone)
        context.view.SetMode(emMusic);
    // At the lower user levels the pointer keeps to the current stave and
    // its neighbours: a click meant for a stave further off says so, rather
    // than landing on the page without a word.
    if (session.EditMode == emMusic && !context.view.Pointer()->WorkingArea().Contains(y))
        ShowGuidance(context.view.Edit(), PointingKeptNearText);
    else
        TakeBackGuidance(context.view.Edit(), PointingKeptNearText);
    for (const char* refused : KeyRefusals)
        TakeBackGuidance(context.view.Edit(), refused);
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
            // A right press tries the menu for a faulty bar before the ordinary ones. While an
            // object is being placed no menu opens at all, so the pending object is not disturbed.
            if (!PlacingNow(session, context.view.Edit()) && ShowBadBarMenu(context, x, y, QCursor::pos()))
                break;
            if (PlacingNow(session, context.view.Edit()))
                break;
            // The nearest thing wins: the object under the pointer, then the stave, then the page.
            // In the header and footer only objects have a menu.
            if (FindObjectAtPointer(context))
                ShowObjectPopup(context, QCursor::pos(), session.FocusStave, session.FocusObject);
            else if (session.EditMode == emMusic && FindStaveAtPointer(context))
                ShowPopupAt(StavePopupMenu(context, session.FocusStave, x), QCursor::pos());
            else if (session.EditMode == emMusic)
                ShowPopupAt(PagePopupMenu(context), QCursor::pos());
            break;
        }
        // This must come before the plain Shift test, which would otherwise swallow Shift+Ctrl.
        // lastPoint is the point the hand holds, and the scrolling is measured from it.
        if (middle || (left && withShift && ctrl)) {
            context.view.SetMode(emTransient);
            context.view.Edit().lastPoint = p;
            break;
        }
        if (!left)
            break;
        // Selecting with Shift happens on the release in MouseUpAt; the press only notes the
        // point, so the object is neither dragged nor the insertion point moved.
        if (withShift) {
            context.view.Edit().lastPoint = p;
            break;
        }
        context.view.ShowStaveCursor(false);
        if (PlacingNow(session, context.view.Edit())) {
            const Point q = ClampedToPendingBand(session, context.view.Edit(), p);
            // The ghost comes off at the old place before InsertX changes and is shown again after
            // the move; in the other order the old one would stay on the page.
            DrawToolGhost(score, session, false);
            session.InsertX = q.x;
            MovePendingAlong(score, session, Short(session.InsertX));
            ShowToolGhost(score, session);
            context.view.Edit().lastPoint = q;
            Refresh(context);
            break;
        }
        if (FindObjectAtPointer(context)) {
            const TScoreObject& o = score.Stave(session.FocusStave).objects[session.FocusObject];
            // The press point and a copy of the untouched object let each later step be worked out
            // from the beginning of the drag, and give RespaceDraggedBar the bar line's old x.
            context.view.Edit().mouse.pressPoint = p;
            context.view.Edit().mouse.dragStartObject = o;
            context.view.Edit().lastPoint = p;
            context.view.Edit().dragStart = p;
            context.view.Edit().draggedOrigin = Point{o.x, o.y};
            const StaveRange staves = DraggedStaves(score, session.FocusStave);
            // The copies are taken now, before anything moves. The drag changes only these, so
            // cancelling it means throwing them away, and the drop can tell whether anything
            // changed by comparing them with the score.
            context.view.Edit().mouse.dragged = StaveCopies(score, staves.first, staves.last);
            const std::int32_t hint = ObjectKind(o.typ).moveHint;
            context.view.SetMode(emDragObject);
            // What moving it changes beyond its place, beside the pointer.
            if (hint && context.settings.UserLevel < 3)
                context.view.Pointer()->SetModeHint(hint);
            break;
        }
        if (ctrl) {
            const int stave = StaveAtPoint(score, context.session.CurrentPage(), p);
            if (stave >= 1) {
                context.view.SetCurrentStave(stave, true);
                context.view.SetImageCursor(CursorMoveStave);
                // The drag is measured from the stave's own y, so the pointer is put there too.
                // Pressing at 320 on a stave at 300 moves the pointer to 300, and releasing
                // without a further move gives a shift of 0. lastPoint gets the same y so that the
                // first move removes exactly the lines just drawn.
                const int sy = score.Stave(stave).sy;
                ToggleDraggedStaveLines(score, context.view.Pages()->PageSurface(), stave, sy);
                context.view.Edit().mouse.staveDragStartY = sy;
                MovePointerTo(context, x, sy);
                context.view.Edit().lastPoint = Point{x, sy};
                context.view.SetMode(emDragStaves);
                Refresh(context);
                break;
            }
            // With Ctrl held but no stave under the pointer the press becomes the hand. The lines
            // below still run and set lastPoint, which the scrolling needs.
            context.view.SetMode(emTransient);
        }
        session.InsertX = x;
        context.view.SetCurrentStave(NearestStaveToPoint(score, context.session.CurrentPage(), x, y), true);
        context.view.Edit().lastPoint = p;
        break;
    case emMultiSelect:
        if (right)
            ShowPopupAt(SelectionPopupMenu(context), QCursor::pos());
        break;
    case emBlock:
        if (left) {
            // All three points start together, and DrawRubberBand draws nothing for equal corners,
            // so no band has to be put on here for the first move to take off.
            context.view.Edit().blockStart = p;
            context.view.Edit().blockEnd = p;
            context.view.Edit().blockAnchor = p;
            context.view.SetMode(emBlockDrag);
        } else if (right) {
            context.view.SetMode(emMusic);
        }
        break;
    case emStaveEdit:
        if (left) {
            // The object being edited goes back to the ink colour before the object at the new
            // point is lit, as EndStaveEdit still needs the old DragObject.
            EndStaveEdit(context);
            HighlightObjectAt(score, session, context.settings, x, y, true);
            Frame().ShowStaveInfo();
            Refresh(context);
        }
        break;
    case emLine:
    case emHairpin:
        DrawingMouseDown(context, button, shift, p);
        break;
    case emCompress:
        context.view.ShowStaveCursor(false);
        context.view.SetCurrentStave(NearestStaveToPoint(score, context.session.CurrentPage(), x, y), true);
        // The side is not known at the press. MouseMoveAt chooses it from how far the pointer
        // strays from InsertX while the button is held.
        session.CompressDirection = cdNone;
        session.InsertX = x;
        break;
    case emText:
        if (left)
            TextMousePress(context, p);
        break;
    default:
        break;
    }
}

// Runs for moves with and without a button. The focus and the pointer shape are brought up to date
// before the mode's own feedback is drawn; the preview returns before any of this.
void MouseMoveAt(const CommandContext& context, unsigned shift, int x, int y)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (session.EditMode == emPreview)
        return;
    Point p{x, y};
    SetPointerPoint(context.view.Edit(), p);
    // The rulers mark where the pointer is.
    if (ViewRulers* rulers = context.view.Rulers())
        rulers->TrackRulers(x, y);
    // The focus must be found before the cursor is chosen, since UpdatePointerCursor reads
    // FocusStave and FocusObject.
    TrackFocusUnderPointer(context, shift);
    UpdatePointerCursor(context, shift);
    const bool leftHeld = (shift & ssLeft) != 0;
    switch (session.EditMode) {
    case emText:
        // The provisional text follows the pointer while the button is held.
        if (shift == ssLeft)
            TextMousePress(context, p);
        break;
    case emMusic:
        // Equality, not a bit test: with Shift, Ctrl or Alt also held the pending object stays
        // where it is.
        if (shift == ssLeft) {
            context.view.Pointer()->ScrollToPoint(p);
            if (PlacingNow(session, context.view.Edit())) {
                DrawToolGhost(score, session, false);
                const Point q = ClampedToPendingBand(session, context.view.Edit(), p);
                MovePendingAlong(score, session, q.x);
                SetObjectPosition(session.PendingObject, q.x, q.y);
                // InsertX is read back from the pending object after it has been positioned, so
                // the insertion point agrees with the object, and the slot is filled before the
                // ghost is shown from it.
                session.InsertX = session.PendingObject.x;
                CopyPendingToSlot(score, session);
                ShowToolGhost(score, session);
                Refresh(context);
            }
        }
        break;
    case emBlockDrag:
        context.view.Pointer()->ScrollToPoint(p);
        ToggleBlockBand(context.view.Pages()->PageSurface(), context.view.Edit());
        context.view.Edit().blockEnd = p;
        context.view.Edit().lastPoint = p;
        ToggleBlockBand(context.view.Pages()->PageSurface(), context.view.Edit());
        Refresh(context);
        break;
    case emDragObject:
        DragFocusObject(context, p, shift);
        break;
    case emDragStaves:
        // Drawing twice at an unchanged point would be wasted work. The lines are removed at
        // lastPoint.y and put on at the new y, so lastPoint may change only after both calls.
        if (leftHeld && !(p == context.view.Edit().lastPoint)) {
            ToggleDraggedStaveLines(score, context.view.Pages()->PageSurface(), session.CurStave, context.view.Edit().lastPoint.y);
            ToggleDraggedStaveLines(score, context.view.Pages()->PageSurface(), session.CurStave, y);
            context.view.Edit().lastPoint = p;
            context.view.SetImageCursor(CursorMoveStave);
            Refresh(context);
        }
        break;
    case emBlockCopy:
    case emBlockMove:
        context.view.Pointer()->ScrollToPoint(p);
        // The target follows the pointer with the button up, since a click accepts it. targetMoved
        // holds it still for one move: MoveBlockToOtherPage sets the pointer itself, and the move
        // this causes must not shift the target again.
        if (!leftHeld && !context.view.Edit().mouse.targetMoved) {
            if ((shift & ssShift) || !context.view.Edit().mouse.blockHasFree) {
                // Music stays on its staves: the target moves along its
                // stave row (free objects may leave it with Shift).
                Point ref = session.BlockBottomRight;
                // The reference is the block's corner carried to the target's stave. With the
                // block's first stave at 400, its corner at 450 and the target's first stave at
                // 700, the reference y becomes 750, the same 50 below the stave.
                if (ValidStave(score, session.TargetFirstStave) && ValidStave(score, session.BlockFirstStave))
                    ref.y += score.Stave(session.TargetFirstStave).sy - score.Stave(session.BlockFirstStave).sy;
                SnapPointToAxis(p.x, p.y, ref, context.view.Edit().mouse.blockHasFree);
            }
            context.view.Pointer()->SetWorkingAreaLimits(session.TargetFirstStave, session.TargetLastStave);
            p.y = context.view.Pointer()->WorkingArea().Clamp(p.y);
            // The target's second corner is the anchor that follows the
            // pointer.
            const int dx = p.x - session.TargetBottomRight.x;
            const int dy = p.y - session.TargetBottomRight.y;
            // Both corners move by the same amount, so the target keeps its size. It is taken off
            // before they change and put on afterwards.
            if (dx != 0 || dy != 0) {
                ToggleTarget(session, context.view.Pages()->PageSurface());
                MovePoint(session.TargetTopLeft, dx, dy);
                MovePoint(session.TargetBottomRight, dx, dy);
                ToggleTarget(session, context.view.Pages()->PageSurface());
                Refresh(context);
            }
        }
        break;
    case emCompress:
        // A drag of more than 5 chooses the side: pressed at 400, x 405 decides nothing, 406 means
        // right and 394 means left. Once CompressDirection is set this branch is closed, so the
        // preparation runs once for each press.
        if (leftHeld && session.CompressDirection == cdNone) {
            int direction = cdNone;
            if (x > session.InsertX + 5)
                direction = cdRight;
            else if (x < session.InsertX - 5)
                direction = cdLeft;
            if (direction != cdNone) {
                bool ok = false;
                PrepareCompress(score, session, session.CurStave, direction, session.InsertX, true, true,
                                context.settings.LineLengthSetting, ok);
                session.CompressDirection = std::uint8_t(direction);
                Refresh(context);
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
        DrawingMouseMove(context, shift, p);
        break;
    case emTransient: {
        bool atLimit = false;
        // This case leaves lastPoint at the grabbed point, so the scroll is worked out against it
        // on each move. atLimit is required by the call and not used here.
        context.view.Pointer()->imagescroll(x - context.view.Edit().lastPoint.x, y - context.view.Edit().lastPoint.y, atLimit);
        break;
    }
    default:
        break;
    }
    // Cleared at the end of the switch, so that a jump to another page suppresses one move of the
    // target and no more.
    context.view.Edit().mouse.targetMoved = false;
}

// Finishes the gesture that the press began. Modes without a case of their own fall back to music,
// so a new mode that should outlast a click needs a case here.
void MouseUpAt(const CommandContext& context, int button, unsigned shift, int x, int y)
{
    Score& score = context.score;
    EditSession& session = context.session;
    const Point p{x, y};
    SetPointerPoint(context.view.Edit(), p);
    const bool left = button == Qt::LeftButton;
    const bool right = button == Qt::RightButton;
    const bool middle = button == Qt::MiddleButton;
    const bool withShift = (shift & ssShift) != 0;
    if (session.EditMode == emTransient) {
        context.view.SetImageCursor(0);
    }
    switch (session.EditMode) {
    case emMusic:
        if (!left)
            break;
        if (withShift) {
            if (!context.view.IsEditable()) {
                ShowWarningOnce(kMsgSelectingNotAllowed, WarnBeginnerAndStandard, false);
            } else if (FindObjectAtPointer(context)) {
                // Kept in locals before the mode changes, so the object added is the one clicked
                // even if SetMode touches the focus.
                const int stave = session.FocusStave;
                const int object = session.FocusObject;
                context.view.SetMode(emMultiSelect);
                SelectionAdd(score, session, stave, object);
                DrawObject(score, session, context.view.Pages()->PageSurface(), std::uint16_t(stave), std::uint8_t(object), context.settings.SelectingColour, 0, 0);
                EnableSelectionCommands(context, shift);
                ShowSelectionCount(context);
                Refresh(context);
            }
            break;
        }
        // While an object is being placed InsertX holds its x, set by the press or the last move,
        // and the raw pointer must not overwrite it.
        if (!PlacingNow(session, context.view.Edit()))
            session.InsertX = x;
        context.view.ShowStaveCursor(true);
        Refresh(context);
        break;
    case emBlockDrag: {
        if (!left)
            break;
        // The band comes off while the selection is drawn, and goes back on
        // (unchanged beneath it) while the dialog asks.
        ToggleBlockBand(context.view.Pages()->PageSurface(), context.view.Edit());
        const RectSelection found = SelectObjectsInRect(score, session, context.settings, context.view.Edit().blockStart, context.view.Edit().blockEnd);
        if (!found.found || session.SelectionCount == 0) {
            session.InsertX = x;
            if (context.settings.UserLevel < 3)
                InformationBox(LoadStr(kMsgNothingEnclosed));
            context.view.SetMode(emMusic);
            Refresh(context);
            break;
        }
        session.BlockFirstStave = std::uint16_t(found.firstStave);
        session.BlockLastStave = std::uint16_t(found.lastStave);
        // The band may have been pulled in any direction. From (300, 200) to (100, 80) the
        // rectangle is put in order, giving the top left corner (100, 80) and the bottom right
        // (300, 200).
        Rect r{context.view.Edit().blockStart.x, context.view.Edit().blockStart.y, context.view.Edit().blockEnd.x, context.view.Edit().blockEnd.y};
        NormaliseRect(r);
        session.BlockTopLeft = Point{r.left, r.top};
        session.BlockBottomRight = Point{r.right, r.bottom};
        context.view.Edit().mouse.blockHasFree = MaskHasFreeTypes(found.typeMask);
        Frame().SetStatusDefaults("Select the action to be performed on the block");
        ToggleBlockBand(context.view.Pages()->PageSurface(), context.view.Edit());
        Refresh(context);
        const int result = g_chooser ? g_chooser(context.view.Edit().mouse.blockHasFree) : RunBlockModeAction(context.view.DialogParent(), context.view.ChangeSettings());
        MovePointerToPoint(context, session.BlockBottomRight);
        // The third toggle ends the sequence off, on, off, which only cancels out because
        // blockStart and blockEnd stay the same throughout. The band must be gone before the
        // action draws or repaints.
        ToggleBlockBand(context.view.Pages()->PageSurface(), context.view.Edit());
        RunBlockAction(context, result);
        break;
    }
    case emMultiSelect:
        if (!left)
            break;   // the right button's menu opened on the press
        // A click without Shift ends the selecting; with Shift it adds the object or, if it was
        // already selected, takes it out and gives it back the ink colour.
        if (!withShift) {
            context.view.SetMode(emMusic);
            break;
        }
        if (FindObjectAtPointer(context)) {
            const int stave = session.FocusStave;
            const int object = session.FocusObject;
            if (SelectionContains(session, stave, object)) {
                SelectionToggle(session, stave, object);
                DrawObject(score, session, context.view.Pages()->PageSurface(), std::uint16_t(stave), std::uint8_t(object), context.settings.InkColour, 0, 0);
            } else {
                SelectionAdd(score, session, stave, object);
                DrawObject(score, session, context.view.Pages()->PageSurface(), std::uint16_t(stave), std::uint8_t(object), context.settings.SelectingColour, 0, 0);
            }
            EnableSelectionCommands(context, shift);
            ShowSelectionCount(context);
            Refresh(context);
        }
        break;
    case emDragObject: {
        // Ctrl alone, with neither Shift nor Alt, asks for the wider effect on the drop: bars
        // spaced again for a bar line, or the end of a group drag.
        const bool ctrlOnly = (shift & (ssShift | ssAlt | ssCtrl)) == ssCtrl;
        // The drop comes before the change of mode, while the focus and the copies of the drag are
        // still as the last move left them.
        DropFocusObject(context, session.FocusStave, session.FocusObject, ctrlOnly);
        context.view.SetMode(session.PrevEditMode);
        context.view.ShowStaveCursor(true);
        Refresh(context);
        break;
    }
    case emDragStaves: {
        context.view.SetImageCursor(0);
        const int stave = session.CurStave;
        // The shift is taken from the stave's y at the press. With 300 then and a release at 340,
        // the dragged stave and those after it on the page move down by 40, so the distances among
        // them stay the same.
        const int dy = y - context.view.Edit().mouse.staveDragStartY;
        {
            // The record covers the stave and what lies below it, as those are the staves moved.
            // If the current stave is not valid the transaction opens empty and nothing moves.
            EditTransaction edit(score, session,
                                 ValidStave(score, stave) ? UndoScope::MoveBelow(stave) : UndoScope::None());
            if (ValidStave(score, stave)) {
                const int last = laststaveonpage(score, score.Stave(stave).pagen);
                for (int n = stave; n <= last; ++n)
                    MoveStaveBy(score, n, dy);
            }
            context.view.SetMode(emMusic);
            edit.ChangedPage();
        }
        Refresh(context);
        break;
    }
    case emPickStave:
        if (left) {
            context.view.SetCurrentStave(NearestStaveToPoint(score, context.session.CurrentPage(), x, y), true);
            if (ValidStave(score, session.CurStave))
                JustifyCurrent(score, session, x, true);
            session.InsertX = x;
            context.view.SetMode(emMusic);
            context.view.ShowStaveCursor(true);
        } else if (right) {
            context.view.SetMode(emMusic);
        }
        break;
    case emBlockCopy:
    case emBlockMove:
        if (left)
            blockaccept(context, session.EditMode, true);
        else if (right)
            blockreject(context, session.EditMode);
        break;
    case emCompress:
        CompressCommand(score, session, x);
        Refresh(context);
        break;
    case emTransient:
        if (left || middle)
            EndMode(context);
        break;
    case emHeader:
    case emFooter:
        // The reminder shows at user levels below 4 and at most five times, for counts 0 to 4. The
        // count is raised through ChangeSettings before the box opens.
        if (context.settings.UserLevel < 4 && context.settings.HintShowCounts[0] < 5) {
            ++context.view.ChangeSettings().HintShowCounts[0];
            if (MessageBoxes* boxes = GetMessageBoxes())
                boxes->Show(MessageKind::Warning, "Warning", LoadStr(kMsgHeaderFooterTextOnly));
        }
        break;
    case emSymbol:
    case emLine:
    case emCurve:
    case emHairpin:
    case emShape:
        DrawingMouseUp(context, button, shift, p);
        break;
    case emStaveEdit:
    case emText:
        // Stave edit and text entry keep their own mode.
        break;
    default:
        context.view.SetMode(emMusic);
        break;
    }
}

void FormMouseUp(const CommandContext& context, int button)
{
    const EditSession& session = context.session;
    // Only the hand is ended here, and only by the left or middle button, the two that can start
    // it.
    if (session.EditMode == emTransient && (button == Qt::LeftButton || button == Qt::MiddleButton))
        EndMode(context);
}

// ---------------------------------------------------------------------------

void DrawRubberBand(const DrawSurface& surface, const Point& corner1, const Point& corner2, int kind)
{
    const FrameSettings& settings = surface.Settings();
    QImage* image = surface.Image();
    // Bands are screen feedback, so a print surface gets none, and a missing or null image leaves
    // nothing to draw on.
    if (surface.IsPrint() || !image || image->isNull())
        return;
    // A band that has not been pulled open yet is nothing to draw: the
    // first move takes it off before it was ever put on, and a pen wider
    // than a pixel would leave a speck there.
    if (corner1.x == corner2.x && corner1.y == corner2.y)
        return;
    Rect r{corner1.x, corner1.y, corner2.x, corner2.y};
    NormaliseRect(r);
    Canvas canvas(*image);
    // Kind 1 is the block, filled unless the settings ask for an outline; kind 0 is the target;
    // other kinds use the inverse of the paper colour, which is black on white paper. Both
    // branches set a not-XOR pen, which is what lets a second call remove the first.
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

void UpdatePointerCursor(const CommandContext& context, unsigned shift)
{
    const Score& score = context.score;
    const EditSession& session = context.session;
    // In these modes the cursor is left as it was set, and hovering must not replace it.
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
        // While the button is held the provisional text follows the pointer, so the pointer itself
        // is hidden.
        cursor = (shift & ssLeft) ? -1 : ModeCursorNumber(emText);
    } else {
        const bool focus = ValidObject(score, session.FocusStave, session.FocusObject);
        if (!(shift & ssCtrl))
            cursor = focus ? CursorOverObject : ModeCursorNumber(session.EditMode);
        else if (!focus)
            cursor = StaveAtPoint(context.score, context.session.CurrentPage(), PointerPoint(context.view.Edit())) >= 1 ? CursorMoveStave : CursorCtrlNoStave;
        else
            cursor = score.Stave(session.FocusStave).objects[session.FocusObject].typ == otBarline ? CursorCtrlBarline
                                                                                                     : CursorOverObject;
    }
    // Only a change of shape is passed on (the window puts the pointer
    // back so that a new shape shows at once).
    QWidget* image = PageWidget(context.view);
    // Shapes are compared, not numbers, as several numbers can share a shape: 0 and 17 both come
    // out as the arrow. Changing between such numbers therefore passes nothing on.
    if (image && image->cursor().shape() == CursorShapeFor(cursor))
        return;
    context.view.SetImageCursor(cursor);
}

void LetGoOfHoverHighlight(const CommandContext& context)
{
    // The fields are emptied as they are read, so a second call finds -1, fails ValidObject and
    // draws nothing.
    const int hs = std::exchange(context.view.Edit().hoverStave, -1);
    const int ho = std::exchange(context.view.Edit().hoverObject, -1);
    if (!ValidObject(context.score, hs, ho))
        return;
    DrawObjectWithChord(context.score, context.session, context.view.Pages()->PageSurface(), std::uint16_t(hs), std::uint8_t(ho),
                        context.settings.InkColour, 0);
    // Drawing the object in ink may overlap its neighbours, so the surroundings of its stave are
    // drawn again. Page-level objects on stave 0 have no such surroundings.
    if (hs >= 1)
        context.view.Pages()->RedrawAroundStave(hs, 0);
    Refresh(context);
}

void TrackFocusUnderPointer(const CommandContext& context, unsigned shift)
{
    const Score& score = context.score;
    EditSession& session = context.session;
    // The object lit so far (finding the focus lets go of its highlight).
    const int hs = context.view.Edit().hoverStave;
    const int ho = context.view.Edit().hoverObject;
    // The return value is not needed: the result is read from FocusStave and FocusObject, which
    // are then compared with the object lit so far.
    FindObjectAtPointer(context);
    if (!context.view.IsEditable())
        return;
    // Still over the same object, or still over none: nothing is drawn, so small moves of the
    // pointer do not make the highlight flicker.
    if (session.FocusStave == hs && session.FocusObject == ho)
        return;
    const bool found = ValidObject(score, session.FocusStave, session.FocusObject);
    // The stave cursor gives way to the highlight over an object and returns over empty paper, but
    // only while hovering in music mode with nothing being placed.
    if ((shift & ssLeft) == 0 && session.EditMode == emMusic && !PlacingNow(session, context.view.Edit()))
        context.view.ShowStaveCursor(!found);
    const bool hoverValid = ValidObject(score, hs, ho);
    if (!found) {
        session.FocusStave = -1;
        session.FocusObject = -1;
        SetFocusSelected(session, context.view.Edit(), false);
        LetGoOfHoverHighlight(context);
        Refresh(context);
        return;
    }
    const bool shape = score.Stave(session.FocusStave).objects[session.FocusObject].typ == otDrawobject;
    if (shape)
        DrawObject(score, session, context.view.Pages()->PageSurface(), std::uint16_t(session.FocusStave), std::uint8_t(session.FocusObject),
                   context.settings.EditColour, 0, 0);
    // The old highlight is drawn back in ink only if its object is on the page shown. After a
    // change of page its stave lies elsewhere, and drawing it would put it on the wrong page.
    if (hoverValid && (hs == 0 || score.Stave(hs).pagen == context.session.CurrentPage()))
        DrawObjectWithChord(score, session, context.view.Pages()->PageSurface(), std::uint16_t(hs), std::uint8_t(ho), context.settings.InkColour, 0);
    context.view.Edit().hoverStave = session.FocusStave;
    context.view.Edit().hoverObject = session.FocusObject;
    if (!shape) {
        // A selected object keeps the selecting colour under the pointer, so it does not look as
        // if it had left the selection.
        const bool selected =
            session.EditMode == emMultiSelect && SelectionContains(session, session.FocusStave, session.FocusObject);
        DrawFocusHighlight(selected ? context.settings.SelectingColour : context.settings.EditColour, false);
    }
    Refresh(context);
}

void DropFocusObject(const CommandContext& context, int stave, int object, bool ctrlOnly)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // The drop is the edit: the staves as they were are saved for undo,
    // then the dragged copies take their place.
    StaveCopies dragged = std::exchange(context.view.Edit().mouse.dragged, StaveCopies());
    // Without copies no drag was under way and there is nothing to drop. The copies were taken out
    // of the edit state above, so a repeated call ends here too.
    if (dragged.Empty() || !ValidObject(score, stave, object))
        return;
    // Optional because opening the transaction can fail while saving the undo record; it is then
    // built a second time with nothing to save.
    std::optional<EditTransaction> edit;
    try {
        edit.emplace(score, session, UndoScope::Staves(dragged.First(), dragged.Last()));
    } catch (const std::system_error& error) {
        // The move is made all the same, without its undo record.
        ErrorBox(error.what());
        edit.emplace(score, session, UndoScope::None());
    }
    // A press and release without a real move leaves the copies equal to the score. The edit is
    // then cancelled, so a plain click on an object leaves no undo step.
    const bool moved = dragged.DifferFromScore();
    if (moved) {
        dragged.Exchange();
        // An object dragged past another leaves its stave out of order:
        // packed in the edit, before the bars are numbered, not later by
        // whatever refreshes the stave next.
        edit->Changed(dragged.First(), dragged.Last());
    } else {
        edit->Cancel();
    }
    // Looked up only after the exchange, since the staves in the score may now be the dragged ones
    // and an earlier reference would point into the old ones.
    const TScoreObject& o = score.Stave(stave).objects[object];
    if (ctrlOnly && o.typ == otBarline) {
        if (moved)
            RespaceDraggedBar(context, *edit, stave, object);
    } else if (ctrlOnly && DragsGroup(o)) {
        // A group drag leaves its companions in Selection, drawn in the edit colour. They go back
        // to ink before the count is cleared, as the count tells DrawSelection what to draw.
        DrawSelection(context.settings.InkColour, false);
        session.SelectionCount = 0;
    }
    // Committed after the bars are spaced again, so the drop and the spacing form a single undo
    // step.
    edit->Commit();
    context.view.ShowStaveCursor(false);
    if (stave >= 1)
        context.view.SetCurrentStave(stave, true);
    context.view.ShowStaveCursor(true);
}

// Abandons an object or stave drag. Neither has changed the score yet, so only feedback, mode and
// cursor need putting back; in other modes this does nothing.
void CancelDrag(const CommandContext& context)
{
    const Score& score = context.score;
    EditSession& session = context.session;
    if (session.EditMode == emDragObject) {
        // Emptied at once, so a move that still arrives as part of the drag finds no copies and
        // DragFocusObject returns.
        const StaveCopies dragged = std::exchange(context.view.Edit().mouse.dragged, StaveCopies());
        session.SelectionCount = 0;
        context.view.SetMode(session.PrevEditMode);
        // The feedback goes: the staves are drawn as the score has them.
        if (!dragged.Empty())
            context.view.Repaint(DragDamage(dragged));
        context.view.ShowStaveCursor(true);
    } else if (session.EditMode == emDragStaves) {
        // The dragged lines were last drawn at lastPoint.y, so drawing them there once more
        // removes them. The stave itself never left its place.
        ToggleDraggedStaveLines(score, context.view.Pages()->PageSurface(), session.CurStave, context.view.Edit().lastPoint.y);
        context.view.SetImageCursor(0);
        context.view.SetMode(emMusic);
    } else {
        return;
    }
    Refresh(context);
}

void EndStaveEdit(const CommandContext& context)
{
    const Score& score = context.score;
    EditSession& session = context.session;
    // Objects count from 1, so a DragObject of 0 means none is being edited; it is set to 0 below,
    // and a second call then draws nothing.
    if (session.DragObject >= 1 && ValidObject(score, session.CurStave, session.DragObject))
        DrawObject(score, session, context.view.Pages()->PageSurface(), session.CurStave, session.DragObject, context.settings.InkColour, 0, 0);
    session.DragObject = 0;
    Refresh(context);
}

// To be called before each change in stave edit. The first call turns the stave kept in
// staveEditBefore into an undo record, and later ones return at once, so the whole edit is undone
// in one step.
void StaveEditChanging(const CommandContext& context)
{
    TEditState& edit = context.view.Edit();
    if (edit.staveEditSaved || edit.staveEditBefore.Empty())
        return;
    // Set before the attempt, so a failed save is reported once and not at every later change of
    // the same edit.
    edit.staveEditSaved = true;
    try {
        std::optional<EditTransaction> record;
        edit.staveEditBefore.OpenEditAsBefore(context.session, record,
                                              UndoScope::Stave(edit.staveEditBefore.First()));
        // Nothing is packed or repainted yet: the commit marks the score.
    } catch (const std::system_error& error) {
        // The change goes on without its undo step; the score is marked.
        ErrorBox(error.what());
        context.view.SetModified(true);
    }
}

// ---------------------------------------------------------------------------
// Blocks

void SetBlockActionChooser(BlockActionChooser chooser) { g_chooser = chooser; }

bool BlockHasFreeObjects(const TEditState& edit) { return edit.mouse.blockHasFree; }

// Carries out the choice made for an enclosed block. Copying and moving only start the target
// mode, and the change to the score waits for blockaccept; the other choices finish here and
// return to music.
void RunBlockAction(const CommandContext& context, int result)
{
    Score& score = context.score;
    EditSession& session = context.session;
    switch (result) {
    case bmrCopyOnce:
    case bmrMove:
    case bmrCopyMany:
        ShowBlockTargetMode(context, result);
        break;
    case bmrDelete: {
        EditTransaction edit(score, session, UndoScope::None());
        DeleteBlock(score, session, edit);
        // Renumbering waits for the commit, when the deletion is complete. The lambda holds
        // references to score and session, so the commit has to happen while both exist, as it
        // does a few lines further on.
        edit.AtCommit([&score, &session] { RenumberAllBars(score, session, PerformanceTiming()); });
        ResetSelectionBox(session);
        context.view.SetMode(emMusic);
        edit.Commit();
        context.view.ShowStaveCursor(true);
        break;
    }
    case bmrAlterAttributes:
        context.view.Commands().Run("acChgAttr");
        context.view.SetMode(emMusic);
        // The repaint reads the block's first and last stave, so it must come before the selection
        // box is reset.
        RepaintBlock(context);
        ResetSelectionBox(session);
        break;
    case bmrAlignHorizontal:   // one x
    case bmrAlignVertical: {   // one y
        // The names cross over here: objects aligned horizontally share one x and so line up in a
        // column, which is what the vertical flag asks of AlignObjectsInBox.
        const bool vertical = result == bmrAlignHorizontal;
        const int first = session.BlockFirstStave;
        const int last = session.BlockLastStave;
        {
            EditTransaction edit(score, session, UndoScope::Staves(first, last));
            if (!AlignObjectsInBox(score, session, vertical, true)) {
                // Nothing moved: the records are taken back and the
                // selection's colours go.
                edit.Cancel();
                RepaintBlock(context);
            } else if (vertical) {
                // Objects on one x may now stand out of order.
                edit.Changed(first, last);
            } else {
                // With a shared y only heights changed. The order along x still holds, so drawing
                // again is enough.
                edit.Repaint(first, last);
            }
        }
        ResetSelectionBox(session);
        context.view.SetMode(emMusic);
        break;
    }
    case bmrPictureFile:
    case bmrPictureToClipboard: {
        RepaintBlock(context);
        context.view.SetMode(emMusic);
        const Point& topLeft = session.BlockTopLeft;
        const Point& bottomRight = session.BlockBottomRight;
        const QImage picture = BlockPicture(context.view, context.session.CurrentPage(), Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
        if (result == bmrPictureFile)
            SaveBlockPicture(picture);
        else
            CopyBlockPictureToClipboard(picture);
        break;
    }
    default:   // Cancel
        RepaintBlock(context);
        context.view.SetMode(emMusic);
        break;
    }
    Refresh(context);
}

// Puts the block down at the target. A move or a single copy then shows the target's stave and
// returns to music; repeated copying stays in the target mode with the band back on, ready for the
// next click.
void blockaccept(const CommandContext& context, int mode, bool /*fromMouse*/)
{
    Score& score = context.score;
    EditSession& session = context.session;
    const bool move = mode == ModeMoveTarget;
    const bool copyMany = mode == ModeCopyTarget && !context.view.Edit().mouse.copyOnce;
    // The band is taken off while the corners are still those it was drawn with, before the copy
    // or the repaint touches the page.
    ToggleTarget(session, context.view.Pages()->PageSurface());
    {
        // The page shown is the target's; it is repainted once the copy and
        // the change of mode are done.
        EditTransaction edit(score, session, UndoScope::None());
        // A refused copy cancels the edit; the page still shows the end of
        // the target.
        if (!CopyBlockDefault(score, session, edit, move))
            context.view.Repaint(EditDamage::Page());
        MovePointerToPoint(context, session.TargetBottomRight);
        session.InsertX = session.TargetBottomRight.x;
        if (!copyMany) {
            ShowTargetStave(context);
            context.view.SetMode(emMusic);
            session.SelectionCount = 0;
        }
        edit.ChangedPage();
    }
    if (copyMany) {
        context.view.ShowStaveCursor(false);
        // Put back only after the transaction's block has closed. The page is repainted there
        // without the band, and a band drawn earlier would be lost, which would leave the next
        // toggle drawing where it should erase.
        ToggleTarget(session, context.view.Pages()->PageSurface());
    }
    Refresh(context);
}

void blockreject(const CommandContext& context, int /*mode*/)
{
    EditSession& session = context.session;
    ShowTargetStave(context);
    context.view.SetMode(emMusic);
    session.SelectionCount = 0;
    // The whole page is repainted, which also removes the band and the selection's colours, so no
    // toggle is needed first.
    context.view.Repaint(EditDamage::Page());
    Refresh(context);
}

// Shifts the target by direction staves, which may be more than one, and follows it to another
// page. The target must end with its first and last stave on one page; otherwise a message appears
// and it stays where it was.
void MoveBlockToOtherPage(const CommandContext& context, int direction)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (!ValidStave(score, session.TargetFirstStave) || !ValidStave(score, session.TargetLastStave))
        return;
    const int n = session.TargetLastStave - session.TargetFirstStave + 1;
    const int page = score.Stave(session.TargetFirstStave).pagen;
    const int lastPage = score.Stave(score.NStaves).pagen;
    if (direction > 0 && page < lastPage) {
        const int nextCount = CountStavesOnPage(score, std::uint16_t(page + 1));
        // Tested only when the target already ends its page, so the next step would enter the
        // following one. A block of 4 staves is refused if the next page has 2.
        if (nextCount < n && session.TargetLastStave == laststaveonpage(score, std::uint16_t(page))) {
            const std::string staveWord = context.settings.Terminology == 1 ? "staff" : "stave";
            const std::string only = nextCount == 1 ? "1 " + staveWord : std::to_string(nextCount) + " staves";
            char text[512];
            // The loaded text must take two strings and a number in this order: the verb, the
            // count with its noun, and the staves needed. snprintf cuts a long text to fit the
            // buffer.
            std::snprintf(text, sizeof text, LoadStr(kMsgNextPageTooFull).c_str(), nextCount == 1 ? "is" : "are", only.c_str(), n);
            ErrorBox(text);
            return;
        }
    }
    // Raised before the pointer is put on the new corner below, so the move that results is not
    // taken for the user's.
    context.view.Edit().mouse.targetMoved = true;
    ToggleTarget(session, context.view.Pages()->PageSurface());
    const int oldFirst = session.TargetFirstStave;
    const int oldLast = session.TargetLastStave;
    int first = oldFirst;
    int last = oldLast;
    // Steps on until both ends share a page. With four staves to a page, a target on 3 and 4 moved
    // by 1 first reaches 4 and 5, which lie on two pages, and then settles on 5 and 6. The range
    // tests come before the staves are read.
    do {
        first += direction;
        last += direction;
    } while (first > 1 && last < score.NStaves && score.Stave(first).pagen != score.Stave(last).pagen);
    if (first < 1 || last > score.NStaves || score.Stave(first).pagen != score.Stave(last).pagen) {
        ErrorBox(LoadStr(kMsgBlockOverTwoPages));
        // The band was taken off above and the corners have not changed, so this puts it back in
        // the same place.
        ToggleTarget(session, context.view.Pages()->PageSurface());
        Refresh(context);
        return;
    }
    session.TargetFirstStave = std::uint16_t(first);
    session.TargetLastStave = std::uint16_t(last);
    const int newPage = score.Stave(first).pagen;
    const bool pageChanged = newPage != page;
    if (pageChanged) {
        // (The window's page change would move the block target again.)
        context.session.SetCurrentPage(std::uint16_t(newPage));
        context.view.Repaint(EditDamage::Page());
        context.view.ShowStaveCursor(false);
    }
    // Each corner follows its own stave, because the staves may be spaced differently there. If
    // the first stave goes from 200 to 900 and the last from 300 to 1050, the corners move by 700
    // and 750 and the target grows by 50.
    session.TargetTopLeft.y += score.Stave(first).sy - score.Stave(oldFirst).sy;
    session.TargetBottomRight.y += score.Stave(last).sy - score.Stave(oldLast).sy;
    context.view.Pointer()->ScrollToPoint(session.TargetTopLeft);
    context.view.Pointer()->ScrollToPoint(session.TargetBottomRight);
    ToggleTarget(session, context.view.Pages()->PageSurface());
    MovePointerToPoint(context, session.TargetBottomRight);
    context.view.Pointer()->SetWorkingAreaLimits(session.TargetFirstStave, session.TargetLastStave);
    Refresh(context);
}

namespace {

// The block target moved so that its first stave becomes t, with the page
// of t shown.
void MoveTargetTo(const CommandContext& context, int t)
{
    const Score& score = context.score;
    const EditSession& session = context.session;
    // The whole distance goes over as one step: from stave 3 to stave 9 the direction is 6.
    MoveBlockToOtherPage(context, t - session.TargetFirstStave);
    if (ValidStave(score, t))
        context.session.SetCurrentPage(score.Stave(t).pagen);
}

} // namespace

void FitBlockInSystem(const CommandContext& context, int direction)
{
    Score& score = context.score;
    EditSession& session = context.session;
    const int t = FitBlockTargetStave(score, session, direction);
    // Staves count from 1, so 0 can stand for no system that fits.
    if (t == 0)
        ErrorBox("Cannot fit block into target system.");
    else
        MoveTargetTo(context, t);
}

void MoveTargetByPages(const CommandContext& context, int d)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // Here too 0 means no target, but the key then simply has no effect and no message appears.
    if (const int t = TargetStaveByPages(score, session, d))
        MoveTargetTo(context, t);
}

void RedrawSelection(const CommandContext& context)
{
    Score& score = context.score;
    const EditSession& session = context.session;
    const int page = context.session.CurrentPage();
    const int first = firststaveonpage(score, std::uint16_t(page));
    const int last = laststaveonpage(score, std::uint16_t(page));
    if (first < 1)
        return;
    // The set below has 257 bits with bit 0 unused, enough for offsets 1 to 256. A page with 256
    // staves or more is repainted whole and never reaches it.
    if (last - first + 1 >= 256) {
        context.view.Repaint(EditDamage::Page());
        return;
    }
    std::bitset<257> marked;
    for (int k = 1; k <= session.SelectionCount; ++k) {
        const int s = session.Selection[k].stave;
        // Marks are offsets within the page, from 1. On a page with staves 11 to 20, selected
        // objects on 12, 13 and 17 set bits 2, 3 and 7; the loop below then repaints 12 to 13 in
        // one go and 17 in another.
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
        // The bound is tested before the bit, so the run stops at the last stave of the page.
        while (end + 1 <= last - first + 1 && marked.test(std::size_t(end + 1)))
            ++end;
        context.view.Repaint(EditDamage::Staves(first + offset - 1, first + end - 1));
        offset = end + 1;
    }
    Refresh(context);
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
        // Only music mode may start the pick, so the command cannot break off a drag, a block or a
        // placing under way.
        if (context.session.EditMode == emMusic)
            context.view.SetMode(emCompress);
    };
    commands.Add(compress);
}
