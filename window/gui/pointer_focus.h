#pragma once

// The pointer and the focus object: which stave and which object lie under
// the mouse pointer, which handle of the object was hit and the focus state
// that keys and commands act on. Positions are page-image pixels of the
// page shown.
//
// The rectangle tests themselves are engine code (window/pointer_hits.h);
// the nearest-object searches and HighlightObjectAt (the stave-edit
// highlight) are the model's (model/hit_tests.h).

#include "model/geometry_utils.h"
#include "window/pointer_hits.h"

#include <cstdint>
#include <string>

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

// The focus and the pointer by key (the keyboard's stepping of the focus and
// of the insertion point is window/gui/keyboard_movement.h).
// "@": the object of the current stave nearest InsertX becomes the focus.
void FocusNearestToInsertion(const CommandContext& context);
// Ctrl+F8: the pointer goes onto the object of the current stave nearest it.
void PointerToNearestObject(const CommandContext& context);


// Whether the pointer lies over the page image.
bool PointerOverPageImage(const CommandContext& context);

// The selection label's text for SelectionCount, and showing it.
std::string SelectionCountText(int count);
void ShowSelectionCount(const CommandContext& context);
