#pragma once

// The programmer commands: the debug option characters (DebugOptions,
// model/program_settings.h) and the build and environment information.

#include "model/geometry_utils.h"
#include "model/program_settings.h"
#include "model/score.h"

#include <array>
#include <cstdint>
#include <string>

// The options that can be set, "!" to "~", each once, in code order.
std::string DebugOptionsText(const ProgramOptions& options);
// Replaces the options by the characters of the text, upper-cased (a
// lower-case letter sets its capital); characters outside "!" to "~" are
// passed over.
void SetDebugOptionsText(ProgramOptions& options, const std::string& text);

// Asks for the options, preset with the current ones, and sets them from the
// answer (cancelling keeps them). Answers whether the frame's memory-status
// timer should run, that is whether "9" is set; the caller also makes the
// score window's "Othe&r..." tools item visible.
bool DebugOptionsPrompt(ProgramOptions& options);

// The frame's start-up: the options from the setting Debug/Options.
void ReadDebugOptions(ProgramOptions& options);
// Writes them back; with no option set the section Debug is erased.
void WriteDebugOptions(const ProgramOptions& options);
// The value Debug/Options of the program's debug ini file, upper-cased;
// empty when the file or the value is missing.
std::string IniDebugOptions();

// What the programmer information shows of the running program.
struct ProgrammerInfoValues {
    std::string versionText;
    std::array<std::uint16_t, 4> version{};
    std::string buildDate;
    int screenPixelsPerInch = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    Point mainSize;             // the frame's width and height
    Point mainClientSize;
    int screenBitsPerPixel = 0;
    int backupIntervalMs = 0;   // the automatic-save timer
};

// The information text, lines separated by carriage returns.
std::string ProgrammerInfoText(const Score& score, const ProgrammerInfoValues& values);
// Shows it in a plain message box.
void ProgrammerInfo(const Score& score, const ProgrammerInfoValues& values);
