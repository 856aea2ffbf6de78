#pragma once

// Texts describing the machine, its screen and its files.

#include <cstdint>
#include <string>

#include "platform/gui_hooks.h"

// wordIndex 1 gives the British "colours", 0 the American "colors":
// (8, 1) -> "256 colours", (1, x) -> "Monochrome (1 bit)".
std::string ColourDepthText(int bitsPerPixel, int wordIndex);
// "1024x768x16M (32 bit)", with "2x" in front for two monitors.
std::string DisplayModeText(const platform::ScreenInfo& screen);
// The same for the screen the program runs on.
std::string DisplayModeText();
// The name of a standard colour ("clRed"), else "$" and eight hex digits.
// Colours hold red in the low byte.
std::string ColourToShortStr(std::uint32_t colour);
// The file's size in grouped digits, "???" when it does not exist.
std::string FileSizeText(const std::string& fileName);
