#pragma once

// The tool property command: the single choice dialog for the object in
// hand (a bar line's kind, the time symbol, a line's, hairpin's or curve's
// thickness), shown through a DialogExec so that tests can answer it.

#include "window/gui/dialog_exec.h"

class ScoreCommands;
struct CommandContext;

// True when the dialog was confirmed; the object in hand then shows the
// choice. Nothing without an object in hand that offers a choice.
bool ToolPropertiesExecute(const CommandContext& context, const DialogExec& exec);

void InstallToolPropertyCommands(ScoreCommands& commands);
