#pragma once

// What other parts of the score window supply to its editing modes; each
// may be left empty. The parts set them when they are installed, the
// modes call them.

#include <functional>

struct CommandContext;

struct TModeHooks {
    // Symbol mode: shows the symbol form; false when the user cancelled it
    // (the mode then falls back to music). Without it the Symbol command
    // stays disabled.
    std::function<bool(const CommandContext& context)> startSymbolTool;
    // The Shape command: shows the shapes window and keeps its choice;
    // false when the user cancelled it. Without it the command stays
    // disabled.
    std::function<bool(const CommandContext& context)> chooseShape;
    // The text tool bar shows the font of the text being typed (after text
    // entry changed it).
    std::function<void(const CommandContext& context)> showTextFont;
};
void SetModeHooks(TModeHooks hooks);
const TModeHooks& ModeHooks();
