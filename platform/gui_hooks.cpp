/*
 * Passes each query to a callback in one shared table, and gives a fixed answer when that callback
 * is empty.
 */
#include "platform/gui_hooks.h"

#include <utility>

namespace platform {

static GuiHooks& Hooks()
{
    // Built on first use, so a call during another file's static initialisation still finds a
    // valid, empty table.
    static GuiHooks hooks;
    return hooks;
}

void SetGuiHooks(GuiHooks hooks)
{
    // Replaces the whole table: a member left empty here also drops the hook installed before it.
    Hooks() = std::move(hooks);
}

bool KeyDown(int key)
{
    return Hooks().keyDown ? Hooks().keyDown(key) : false;
}

bool CtrlDown()
{
    return KeyDown(kKeyControl);
}

bool AltDown()
{
    return KeyDown(kKeyAlt);
}

bool ShiftDown()
{
    return KeyDown(kKeyShift);
}

bool MouseButtonDown(int button)
{
    return Hooks().mouseButtonDown ? Hooks().mouseButtonDown(button) : false;
}

void FlushKeyMessages()
{
    if (Hooks().flushKeyMessages)
        Hooks().flushKeyMessages();
}

bool ProcessPendingEvents()
{
    return Hooks().processEvents ? Hooks().processEvents() : true;
}

ScreenInfo CurrentScreen()
{
    return Hooks().screen ? Hooks().screen() : ScreenInfo{};
}

int ScreenColourBits()
{
    return CurrentScreen().bitsPerPixel;
}

bool NoPrinterInstalled()
{
    return Hooks().noPrinterInstalled ? Hooks().noPrinterInstalled() : true;
}

void ResetPrinter()
{
    if (Hooks().resetPrinter)
        Hooks().resetPrinter();
}

} // namespace platform
