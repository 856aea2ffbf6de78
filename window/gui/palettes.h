#pragma once

// The palettes that choose what the drawing tools place next: the symbol
// palette for symbol mode and the shapes window for shape mode. Each shows
// its window modally (through a DialogExec, so that tests can answer it)
// and answers the choice, or nothing when the user cancelled.

#include "window/gui/dialog_exec.h"

#include "model/records.h"

#include <cstdint>
#include <optional>

class QWidget;
struct FrameSettings;

struct TSymbolPick {
    std::uint8_t glyph = 0;
    bool many = false;   // placed again and again until Esc
};
// The palette keeps its size, place and hint choice in the settings.
std::optional<TSymbolPick> ChooseSymbol(QWidget* parent, FrameSettings& settings, const DialogExec& exec);

struct TShapePick {
    std::uint8_t shape = 0;    // 0 rectangle .. 7 solid square
    std::uint8_t colour = 0;   // 0 black, 1 white (erase)
    // The shape's record as shape mode stores it.
    TDrawobjectData Record() const;
};
std::optional<TShapePick> ChooseShape(QWidget* parent, const DialogExec& exec);

// Symbol mode takes its glyph from the symbol palette (shown modally).
void InstallSymbolPalette();
// Shape mode takes its shape from the shapes window (shown modally).
void InstallShapesWindow();
