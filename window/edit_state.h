#pragma once

// The score window's editing state that its modes, pointer, keyboard,
// pending object and feedback share: one record each score window holds,
// set up when the window is created. Score data itself is the model's
// global state (model/score.h); this holds only what the window keeps
// while the user edits.

#include "model/geometry_utils.h"
#include "model/stave_copies.h"
#include "window/drawn_objects.h"
#include "window/text_entry_state.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

struct EditSession;
struct FrameSettings;

// The drag limits when nothing bounds a drag.
constexpr Rect UnboundedRect{-INT_MAX, -INT_MAX, INT_MAX, INT_MAX};

// A key that went down, as its key-up is to see it: the key, the shift
// state then (ssShift, ssAlt, ssCtrl) and the window system's own modifier
// bits then.
struct TPressedKey {
    std::int32_t key = 0;
    std::uint32_t shift = 0;
    std::uint32_t modifiers = 0;
};

// The mouse's drags: where a drag began and what it holds.
struct TMouseDrag {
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

struct TEditState {
    // Set while the window is narrower than the frame's client area: the
    // scrolling operations do nothing.
    bool noAutoScroll = false;
    bool hintsActive = false;
    // The mode hint last shown over the page (its first text's id).
    std::int32_t modeHintId = 0;
    // The shift state of the last key event (the Ctrl change test of a
    // key going down); reset at the end of every key-up.
    std::uint32_t keyShift = 0;
    // The last key that went down other than Shift, Ctrl and Alt: its
    // key-up acts with the modifiers held then, also when the user let go
    // of Shift or Ctrl first.
    TPressedKey pressedKey;
    // The keys (Qt key codes) whose press came to the window and that have
    // not come up yet. A key whose press went elsewhere (the Esc that closed
    // a menu, the key that closed a box) does nothing as it comes up here.
    std::vector<int> keysDown;
    // A focus object is selected for key editing.
    bool focusSelected = false;
    // An object is pending (the provisional object follows the pointer).
    bool placing = false;
    // The last answer of CanAutoSave (window/placing.h), which the
    // automatic save reads.
    bool autoSaveReady = false;
    bool chordMode = false;
    // Ruler units: true inches, false centimetres.
    bool rulerInches = false;
    std::int32_t lineThickness = 0;
    std::int32_t curveThickness = 0;
    std::uint8_t lineStyle = 0;
    std::uint8_t curveStyle = 0;
    // The curve tool: the next curve put down gets the dotted bit (set by
    // the tool's choice dialog, cleared once a curve is stored).
    bool nextCurveDotted = false;
    // The object last highlighted under the pointer; -1 for none.
    std::int32_t hoverStave = -1;
    std::int32_t hoverObject = -1;
    // Where the pending object may be put.
    Rect pendingLimits{0, 0, INT_MAX, INT_MAX};
    // The stave whose end has been told of since the last object typed
    // started (0 for none): the keys that find no room there are refused
    // with one word, not one for each key.
    std::int32_t staveEndTold = 0;
    // The word on how to go on that the status line holds, empty for none
    // (window/status_texts.h).
    std::string guidance;
    // Where the focus object may be dragged (set on entering the drag mode).
    Rect dragLimits = UnboundedRect;
    // The first selected object of a selection.
    std::uint16_t firstSelectedStave = 0;
    std::uint8_t firstSelectedObject = 0;
    // Characters of the provisional text in text entry.
    std::int32_t typedCount = 0;
    // Where header or footer editing returns to: the current stave, the
    // page shown and the insertion point before it began.
    std::int32_t headFootStave = 0;
    std::int32_t headFootPage = 0;
    std::int32_t headFootInsertX = 0;
    // The page the note attributes dialog showed at its last OK.
    std::int32_t notePage = 0;
    // Stave edit: the stave as the mode found it, and whether the mode's
    // first change has saved it for undo and marked the score.
    StaveCopies staveEditBefore;
    bool staveEditSaved = false;
    // Text entry: the text being typed and its caret.
    TTextEntry text;
    // Line, curve and hairpin modes: the attach line is not on the page
    // (the object drawn took it over); a curve has been started; the y band
    // of the objects drawn in line mode, redrawn when the mode ends.
    bool attachFlag = false;
    bool curveStarted = false;
    std::int32_t lineBandTop = INT_MAX;
    std::int32_t lineBandBottom = INT_MIN;
    // The dash length and gap of the next line.
    std::uint8_t lineSegment = 5;
    std::uint8_t lineGap = 5;
    // A line or hairpin has its first point (lineStart).
    bool drawing = false;
    Point lineStart;
    // The points of the curve being drawn.
    TCurveDrawing curve;
    // The symbol tool: the row it places, whether it stays after each
    // placing (repeat), and whether its ghost is on the page.
    TScoreObject symbol{};
    bool symbolRepeat = false;
    bool symbolGhostShown = false;
    // Shape mode: the shape chosen in the shapes window (its code 0..7 and
    // the record it makes), the shape being drawn from its first corner
    // (drawing is set then), and whether its outline is on the page.
    std::uint8_t shapeCode = 0;
    TDrawobjectData shapeData{};
    TScoreObject shape{};
    bool shapeOutlineShown = false;

    // Shared points of the page image.
    Point blockStart;
    Point blockEnd;
    Point blockAnchor;
    Point lastPoint;    // the last pointer point
    // The pointer on the page image: where the last mouse event on it
    // was, or where the window last put the pointer (PointerPoint).
    Point pointer;
    Point caretPoint;
    Point dragStart;
    Point draggedOrigin;   // the dragged object's x and y when the drag began
    TMouseDrag mouse;
};

// Back to the state of a freshly created window, whose lyric and chord-name
// fonts come from the settings' default text font and favourite fonts.
void ResetEditState(TEditState& state, const FrameSettings& settings);

// An object is pending (ObjectPending) or being placed (state.placing).
bool PlacingNow(const EditSession& session, const TEditState& state);

// The object under the pointer stops being the focus: keys act on the
// insertion point again. False when there was none.
bool ForgetFocus(EditSession& session, TEditState& state);
