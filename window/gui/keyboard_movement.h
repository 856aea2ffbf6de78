#pragma once

// The keyboard's stepping of the focus and of the insertion point: by edit
// mode, the arrows move the insertion point, the pending object, the focus
// object, the object of stave edit or the block target, and Tab and
// Ctrl+Page Up / Down step to the next object x or system. Positions are
// page-image pixels of the page shown; shift states are the bits Shift 1,
// Alt 2, Ctrl 4 and left button 8.

#include <optional>

struct CommandContext;
struct Score;

// Alt+Left / Alt+Right: the focus steps to the previous / next real object
// of its stave.
void StepFocusObject(const CommandContext& context, int direction);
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
// (or of the focus stave); grace notes are passed over on every stave.
// False, the insertion point left where it was, when nothing stands there.
bool StepToObjectX(const CommandContext& context, int direction, int x, bool useFocusStave);
// What the status line says when Tab / Shift+Tab has nothing to step to.
inline constexpr const char* TabFindsNothingAhead =
    "Tab: no note or clef of this system lies ahead to step to; Space or Right moves the caret on.";
inline constexpr const char* ShiftTabFindsNothingBehind =
    "Shift+Tab: no note or clef of this system lies behind to step back to.";
// Where that step goes from x over the system of stave `stave`; none when
// nothing stands on that side.
std::optional<int> NextStopX(const Score& score, int stave, int direction, int x);
// Ctrl+Page Down / Up: the first stave of the next / previous system of the
// page becomes current.
void StepSystem(const CommandContext& context, int direction);
