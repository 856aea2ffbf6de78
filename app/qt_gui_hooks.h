#pragma once

class QtPrinterDriver;

// Answers the engines' questions about keys, mouse buttons, events, the
// screen and the printers from Qt, and plays their sounds. The printers are those of the driver,
// which must outlive the hooks; RemoveQtGuiHooks puts the quiet defaults
// back.
void InstallQtGuiHooks(QtPrinterDriver* printers);
void RemoveQtGuiHooks();
