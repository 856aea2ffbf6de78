#pragma once

// The Tools menu's "Part &Extraction": the part extraction wizard, shown
// modally over the score window. The wizard writes the part files itself
// and leaves the score as it was, apart from stave names, the choices it
// stores and the extraction mark.

#include "window/gui/dialog_exec.h"

class ScoreCommands;
struct CommandContext;

void ExtractParts(const CommandContext& context, const DialogExec& exec);

void InstallPartExtractionCommands(ScoreCommands& commands);
