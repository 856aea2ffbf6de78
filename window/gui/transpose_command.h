#pragma once

// The score window's Transpose command: the "Transposing" dialog, which
// transposes as one undoable edit of its own.

#include "window/gui/attribute_dialogs.h"

class ScoreCommands;
class TMDIChild;

// Shows the dialog through exec; true when it transposed.
bool TransposeWithDialog(TMDIChild& window, const DialogExec& exec);

void InstallTransposeCommand(ScoreCommands& commands);
