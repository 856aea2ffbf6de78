#pragma once

// The options the program runs with, whatever score is open
// (ProgramOptions), which the frame keeps in its settings and hands to
// whatever reads them. Whether drawing prints is its surface's to say.

#include "model/messages.h"
#include "model/sets.h"

#include <cstdint>

// The options the program runs with. The frame's settings (FrameSettings)
// hold the one value the program runs on; a window reaches them through
// ScoreWindow::Options, and a test builds its own.
struct ProgramOptions {
    BitSet<128> DebugOptions;               // option characters 32..127
    std::uint8_t UserLevel = 2;             // 1 beginner .. 4 advanced without tooltips
    // The string-table ids of the warnings the user switched off (stored
    // as User/Boring1 to Boring3).
    WarningSet CancelledWarnings;
    // The wording the user chose (Options/Language): 0 British, 1 American.
    std::uint8_t Terminology = 0;

    // Whether the debugging option of character c is on.
    bool DebugOption(char c) const { return DebugOptions.test(std::uint8_t(c)); }
};
