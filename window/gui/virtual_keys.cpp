/*
 * Translates a Qt key event into a virtual key code, a set of shift and button flags, and a typed
 * character. The three functions work separately and keep no state.
 */
#include "window/gui/virtual_keys.h"

#include <QGuiApplication>
#include <QKeyEvent>

int VirtualKeyOf(const QKeyEvent& event)
{
    const int key = event.key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;   // Qt's codes are the characters, as the virtual keys are
    // Relies on consecutive codes on both sides: F5 gives VK_F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own, Backtab.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_BracketLeft:
    // With Shift held Qt may report the brace instead of the bracket; both stand for the same key.
    case Qt::Key_BraceLeft:
        return VK_OEM_4;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return VK_OEM_6;
    default:
        return VK_NONE;
    }
}

unsigned ShiftStateOf(const QKeyEvent& event)
{
    unsigned shift = 0;
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (mods & Qt::ShiftModifier)
        shift |= ssShift;
    if (mods & Qt::AltModifier)
        shift |= ssAlt;
    if (mods & Qt::ControlModifier)
        shift |= ssCtrl;
    // A key event carries no mouse buttons, so the application's current state is asked.
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRightButton;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddleButton;
    return shift;
}

// Gives -1 when the key types nothing. The order matters: named keys come before the Ctrl
// combinations, so Ctrl+Space is still 32, and the event's text comes before the guess from the
// key code.
int KeyCharOf(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool ctrl = (mods & Qt::ControlModifier) != 0;
    const bool alt = (mods & Qt::AltModifier) != 0;
    // Alt combinations are menu keys, not typed characters (Ctrl+Alt is
    // the second shift of some layouts and types what its text says).
    if (alt && !ctrl)
        return -1;
    const int key = event.key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ctrl ? 10 : 13;
    case Qt::Key_Backspace:
        return ctrl ? 127 : 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    default:
        break;
    }
    // Ctrl with a letter gives its control code: Ctrl+C is 'C' - 'A' + 1 = 3. Ctrl+Alt skips this
    // and goes on to the text.
    if (ctrl && !alt) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return key - Qt::Key_A + 1;
        if (key == Qt::Key_BracketLeft)
            return 27;
        if (key == Qt::Key_Backslash)
            return 28;
        if (key == Qt::Key_BracketRight)
            return 29;
        return -1;
    }
    const QString text = event.text();
    if (!text.isEmpty()) {
        const char16_t c = text.at(0).unicode();
        // Takes the first character if it fits in one byte and is no control code.
        if (c >= 32 && c < 256 && c != 127)
            return c;
    }
    // Reached when the text gave nothing usable. Qt's letter codes are capitals, so without Shift
    // the A key's 65 becomes 97.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return (mods & Qt::ShiftModifier) ? key : key - Qt::Key_A + 'a';
    // What Shift makes of a digit depends on the keyboard layout, so no character is given.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (mods & Qt::ShiftModifier) ? -1 : key;
    // Punctuation keys: Qt's codes are their characters.
    if (key > 32 && key < 127)
        return key;
    return -1;
}
