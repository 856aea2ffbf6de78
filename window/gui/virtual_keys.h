#pragma once

// The score window's keys as the key tables of the keyboard entry name
// them: virtual key codes (letters and digits are their capital character,
// the others the numbers below), the shift state as bits (Shift 1, Alt 2,
// Ctrl 4, left button 8, right button 16, middle button 32) and the
// character a key types, control characters included (Ctrl+Q types 17,
// Ctrl+Enter 10).

class QKeyEvent;

// Shift-state bits of mouse and key events.
enum TShiftBits : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8 };

enum TVirtualKey : int {
    VK_NONE = 0,
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_F1 = 112,
    VK_F2 = 113,
    VK_F6 = 117,
    VK_F8 = 119,
    VK_F10 = 121,
    VK_F12 = 123,
    VK_OEM_4 = 219,   // [ and {
    VK_OEM_6 = 221,   // ] and }
};

// Right and middle mouse buttons beside the TShiftBits of mouse_editing.h.
constexpr unsigned ssRightButton = 16;
constexpr unsigned ssMiddleButton = 32;

// The virtual key of a key event; VK_NONE for a key without one.
int VirtualKeyOf(const QKeyEvent& event);
// The shift state of a key event, with the mouse buttons held now.
unsigned ShiftStateOf(const QKeyEvent& event);
// The character the key types (0..255); -1 when it types none (Alt
// combinations, keys without a character).
int KeyCharOf(const QKeyEvent& event);
