#pragma once

#include <functional>

class QtPrinterDriver;

// Answers the engines' questions about keys, mouse buttons, events, the
// screen and the printers from Qt, and plays their sounds. The printers are those of the driver,
// which must outlive the hooks; RemoveQtGuiHooks puts the quiet defaults
// back. `ending` answers whether the program is ending; a wait for another
// program, or a long search, then stops waiting.
void InstallQtGuiHooks(QtPrinterDriver* printers, std::function<bool()> ending = {});
void RemoveQtGuiHooks();
