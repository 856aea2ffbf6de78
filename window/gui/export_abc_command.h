#pragma once

// The Tools menu's "&Export as ABC": the open score as one ABC tune in a
// tune book, through the "Export to ABC format" dialog. Offered while the
// ABC option is on; the score is not changed.

#include "window/gui/dialog_exec.h"

class ScoreCommands;
struct CommandContext;

void ExportAsAbc(const CommandContext& context, const DialogExec& exec);

void InstallExportAbcCommand(ScoreCommands& commands);
