#pragma once

// The score window's editing modes (EditMode) and what follows from them:
// the pointer shape of each mode, which actions and menu items are enabled,
// the commands that enter modes, and two small music-mode commands that set
// tremolo strokes from a note's value. The switching itself is
// TMDIChild::SetMode (edit_modes.cpp).

#include <Qt>

#include <cstdint>
#include <functional>

struct Score;
class TMDIChild;

// The pointer shape of each mode as a cursor number: 0 normal, -1 none,
// -3 cross, -11 hourglass; positive numbers are the program's own cursors
// (1 pencil, 2 text, 3 block target, 4 curve, 5 block rectangle, 9 compress,
// 12 stave pick, 15 header, 16 flat hand, 18 selection, 19 stave move,
// 20 footer).
int ModeCursorNumber(std::uint8_t mode);
// The Qt shape that stands for a cursor number.
Qt::CursorShape CursorShapeFor(int cursorNumber);

// Music, header and footer: the modes in which text can be typed.
constexpr bool IsTextCapableMode(std::uint8_t mode) { return mode == 1 || mode == 20 || mode == 21; }

// The tool bar each mode shows besides none: "ToolBar1" (the main bar),
// "toolbartext", "ToolBarLine", "ToolBarCurve", "ToolBarHairpin",
// "toolbarblockactions" or "ToolBarempty"; nullptr for mode 0.
const char* ModeToolBarName(std::uint8_t mode);

// What other parts of the window supply to the modes; each may be empty.
struct TModeHooks {
    // Symbol mode: shows the symbol form; false when the user cancelled it
    // (the mode then falls back to music). Without it the Symbol command
    // stays disabled.
    std::function<bool(TMDIChild& window)> startSymbolTool;
    // The Shape command: shows the shapes window and keeps its choice;
    // false when the user cancelled it. Without it the command stays
    // disabled.
    std::function<bool(TMDIChild& window)> chooseShape;
    // The text tool bar shows the font of the text being typed (after text
    // entry changed it).
    std::function<void(TMDIChild& window)> showTextFont;
};
void SetModeHooks(TModeHooks hooks);
const TModeHooks& ModeHooks();

// Some stave of the score holds a note that is not a rest.
bool ScoreHasSoundingNote(const Score& score);

// The key R in music mode: the focus note (or, without one, the pending
// note) gets as many tremolo strokes as its value has flags.
void SetTremoloFromValue(TMDIChild& window);
void SetPendingTremoloFromValue(TMDIChild& window);

// The tremolo strokes that a note of this duration code shows: 0 up to a
// crotchet, 1 quaver, 2 semiquaver, 3 demisemiquaver; code 7 keeps the
// note's own count.
std::uint8_t NoteValueClass(std::uint8_t duration, std::uint8_t ownStrokes);
