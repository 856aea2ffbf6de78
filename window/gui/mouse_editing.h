#pragma once

// Mouse editing: the page image's button and move events, by edit mode:
// the ghost of the pending object follows the pointer, the object under the
// pointer is dragged (line ends, hairpin jaws and melisma lines by their
// handles), Ctrl drags staves, a rubber band marks a block whose chosen
// action is carried out, and the block target is placed.

#include "model/geometry_utils.h"
#include "window/gui/virtual_keys.h"

#include <cstdint>

class DrawSurface;
class QMouseEvent;
struct CommandContext;
struct EditSession;
struct TEditState;

// Positions are page-image pixels (the event's position on the image).
void MainImageMouseDown(const CommandContext& context, QMouseEvent& event);
void MainImageMouseMove(const CommandContext& context, QMouseEvent& event);
void MainImageMouseUp(const CommandContext& context, QMouseEvent& event);
void MainImageDblClick(const CommandContext& context, QMouseEvent& event);

// The same handlers with the event taken apart (button: Qt::MouseButton
// value; shift: TShiftBits), for callers that have no event.
void MouseDownAt(const CommandContext& context, int button, unsigned shift, int x, int y);
void MouseMoveAt(const CommandContext& context, unsigned shift, int x, int y);
void MouseUpAt(const CommandContext& context, int button, unsigned shift, int x, int y);

// The window's own mouse-up outside the page image.
void FormMouseUp(const CommandContext& context, int button);

// The block rectangle (kind 1, filled in the surface's BlockColour or
// outlined with the Outlineblock option), a blue outline (kind 0) or an
// outline in the inverse of the paper (other kinds), by not-XOR: drawn twice
// it is gone.
void DrawRubberBand(const DrawSurface& surface, const Point& corner1, const Point& corner2, int kind);

// The pending object keeps to its stave's band (TEditState::pendingLimits):
// a note or a multi-bar rest.
bool IsBandedPending(const EditSession& session);

// The pointer's shape for the mode, the shift state and what lies under it.
void UpdatePointerCursor(const CommandContext& context, unsigned shift);
// The focus follows the pointer: the object under it is highlighted and the
// one before drawn back.
void TrackFocusUnderPointer(const CommandContext& context, unsigned shift);
// The object last highlighted under the pointer is drawn back in ink and
// no object counts as highlighted.
void LetGoOfHoverHighlight(const CommandContext& context);
// The end of a drag of the focus object: the score takes the dragged
// objects in one edit; ctrlOnly re-spaces a dragged bar.
void DropFocusObject(const CommandContext& context, int stave, int object, bool ctrlOnly);
// Esc while an object or a stave is dragged: the drag ends and the score
// stays as it was.
void CancelDrag(const CommandContext& context);
// Leaves the object of stave-edit mode.
void EndStaveEdit(const CommandContext& context);
// Before each change stave edit makes to its stave: the first saves the
// stave as the mode found it for undo and marks the score, so that the
// change is kept, and asked about when the window closes, while the mode
// lasts. Leaving the mode packs the stave.
void StaveEditChanging(const CommandContext& context);

// The block target (modes 15 and 16): Enter or a left click copies (moves)
// the block there; Esc or the right button ends block mode.
void blockaccept(const CommandContext& context, int mode, bool fromMouse);
void blockreject(const CommandContext& context, int mode);
// Page Down (+1) and Page Up (-1) in modes 15 and 16.
void MoveBlockToOtherPage(const CommandContext& context, int direction);
// The target to the same place in the next (direction > 0) or previous
// system; "Cannot fit block into target system." when the block would run
// past the last stave.
void FitBlockInSystem(const CommandContext& context, int direction);
// The target to the first stave of the next (d > 0) or previous page;
// nothing on the last or first page.
void MoveTargetByPages(const CommandContext& context, int d);

// After block operations: the systems of the page that hold selected
// objects are repainted.
void RedrawSelection(const CommandContext& context);

// Who answers for the Block Mode Action dialog when a block has been marked
// by the rubber band: null (the default) shows the dialog; tests answer
// without it. hasFreeObjects tells whether the block holds freely placed
// objects.
using BlockActionChooser = int (*)(bool hasFreeObjects);
// Whether the block being placed holds freely placed objects.
bool BlockHasFreeObjects(const TEditState& edit);
void SetBlockActionChooser(BlockActionChooser chooser);
// Carries out a Block Mode Action result (6, 7, 940, 999, 910, 920, 930, 900,
// 901, 2) on the block just marked.
void RunBlockAction(const CommandContext& context, int result);
