#pragma once

// What the engines ask of the user interface: key and mouse state, the
// event loop, the screen and the printers. The Qt program installs its
// answers with SetGuiHooks at start-up; until then (and in tests and tools)
// nothing is pressed, there are no events to process, no screen facts and no
// printer.

#include <functional>

namespace platform {

// Key numbers as KeyDown takes them (the customary virtual-key numbers;
// the program's key handling maps its own keys to these).
inline constexpr int kKeyShift = 0x10;
inline constexpr int kKeyControl = 0x11;
inline constexpr int kKeyAlt = 0x12;

// Mouse buttons for MouseButtonDown.
inline constexpr int kMouseLeft = 0;
inline constexpr int kMouseRight = 1;
inline constexpr int kMouseMiddle = 2;

struct ScreenInfo {
    int monitors = 1;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0; // 0 when not known
};

struct GuiHooks {
    std::function<bool(int key)> keyDown;
    std::function<bool(int button)> mouseButtonDown;
    // Drops pending key presses and characters.
    std::function<void()> flushKeyMessages;
    // Runs pending user-interface events; false once the application is
    // terminating.
    std::function<bool()> processEvents;
    std::function<ScreenInfo()> screen;
    std::function<bool()> noPrinterInstalled;
    // Reads the current printer's settings afresh.
    std::function<void()> resetPrinter;
};

// Installs the hooks; members left empty keep their quiet defaults.
void SetGuiHooks(GuiHooks hooks);

bool CtrlDown();
bool AltDown();
bool ShiftDown();
bool KeyDown(int key);
bool MouseButtonDown(int button);
void FlushKeyMessages();
// False once the application is terminating.
bool ProcessPendingEvents();
ScreenInfo CurrentScreen();
int ScreenColourBits();
bool NoPrinterInstalled();
void ResetPrinter();

} // namespace platform
