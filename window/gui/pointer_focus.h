#pragma once

// The pointer and the focus object: which stave and which object lie under
// the mouse pointer, which handle of the object was hit, the focus state
// that keys and commands act on, and the keyboard's stepping of the focus
// and of the insertion point. Positions are page-image pixels of the page
// shown.
//
// The rectangle tests themselves are engine code (window/pointer_hits.h);
// the nearest-object searches and HighlightObjectAt (the stave-edit
// highlight) are the model's (model/hit_tests.h).

#include "model/geometry_utils.h"
#include "window/pointer_hits.h"

#include <cstdint>
#include <string>

class QKeyEvent;
class QMouseEvent;
struct CommandContext;
struct TEditState;

// The pointer's point on the page image: the position of the last mouse
// event on it, or where MovePointerTo last put the pointer. This is "the
// pointer position in page-image coordinates" that the hit tests and the
// modes read. It is kept in the window's editing state.
Point PointerPoint(const TEditState& edit);
void SetPointerPoint(TEditState& edit, const Point& point);

// Stores the window's focus-selected byte; clearing it re-evaluates whether
// automatic save may run.
void SetFocusSelected(const EditSession& session, TEditState& edit, bool selected);

// FocusStave := the first stave of the page shown under the pointer (-1 for
// none), FocusObject := -1; whether one was found.
bool FindStaveAtPointer(const CommandContext& context);
// Finds the object under the pointer and makes it the focus (GrabbedPart,
// PendingObject as its copy); whether one was found. While an object is
// being dragged (mode 5) it answers true and changes nothing.
bool FindObjectAtPointer(const CommandContext& context);

// Moves the mouse pointer onto a page-image point. (PointAtObject, which
// puts it on an object's handle, is the window's: model/score_window.h.)
void MovePointerTo(const CommandContext& context, int x, int y);
void MovePointerToPoint(const CommandContext& context, const Point& point);

// Keyboard movement. Shift states are the bits Shift 1, Alt 2, Ctrl 4 and
// left button 8.
// Alt+Left / Alt+Right: the focus steps to the previous / next real object
// of its stave.
void StepFocusObject(const CommandContext& context, int direction);
// "@": the object of the current stave nearest InsertX becomes the focus.
void FocusNearestToInsertion(const CommandContext& context);
// Ctrl+F8: the pointer goes onto the object of the current stave nearest it.
void PointerToNearestObject(const CommandContext& context);
// Left / Right (Ctrl: by 10): the insertion point, the pending object, the
// focus object or the block target moves by dx, by edit mode.
void MoveInsertionBy(const CommandContext& context, int dx, unsigned shift);
// Up / Down in stave edit and while a block is being placed: the object
// stave edit moves steps up or down (an object of the freely placed kinds
// dy pixels, the pointer with it); a block holding freely placed objects
// has its target follow the pointer dy pixels up or down.
void MoveInsertionVertically(const CommandContext& context, bool up, int dy);
// Tab / Shift+Tab / Backspace: to the nearest clef or note x strictly on
// the side of x given by direction, over the system of the current stave
// (or of the focus stave).
void StepToObjectX(const CommandContext& context, int direction, int x, bool useFocusStave);
// Ctrl+Page Down / Up: the first stave of the next / previous system of the
// page becomes current.
void StepSystem(const CommandContext& context, int direction);

// The window's dialog keys: Left, Right, Up and Down are handled here (true);
// every other key is left to the default handling (false).
bool CMDialogKey(const CommandContext& context, QKeyEvent& event);


// Whether the pointer lies over the page image.
bool PointerOverPageImage(const CommandContext& context);

// The selection label's text for SelectionCount, and showing it.
std::string SelectionCountText(int count);
void ShowSelectionCount(const CommandContext& context);
