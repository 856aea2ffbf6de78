#pragma once

// The score window's Transpose command: the "Transposing" dialog, which
// transposes as one undoable edit of its own.

#include "window/gui/dialog_exec.h"

class ScoreCommands;
struct CommandContext;

// Shows the dialog through exec; true when it transposed.
bool TransposeWithDialog(const CommandContext& context, const DialogExec& exec);

void InstallTransposeCommand(ScoreCommands& commands);
