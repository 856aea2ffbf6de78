#pragma once

// The Tools menu's arrangement commands: "By Special Request...", "Double/
// Halve note values" and "Choir to Piano Reduction". Each shows its dialog,
// whose buttons change the score themselves, each change one undo step.

#include "window/gui/dialog_exec.h"

class ScoreCommands;
struct CommandContext;

void SpecialRequest(const CommandContext& context, const DialogExec& exec);
void DoubleHalveNoteValues(const CommandContext& context, const DialogExec& exec);
void ChoirToPianoReduction(const CommandContext& context, const DialogExec& exec);

void InstallArrangementCommands(ScoreCommands& commands);
