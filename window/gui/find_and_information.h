#pragma once

// The score window's commands that look at the score rather than change
// it: the score information window ("&Information" of the Page menu),
// finding a text in the score ("Find Text", a window that stays open) and
// finding score files on disk that hold a text ("Find Text in Files").

#include "window/gui/dialog_exec.h"

class ScoreCommands;
struct CommandContext;
class Tformfind1;

// The score information window on the tab shown when it was last closed;
// the page is redrawn when a font was redefined. True when it was.
bool ShowScoreInformation(const CommandContext& context, const DialogExec& exec);
// The find window, made the first time and kept with the score window:
// its text emptied, the next search from the first stave, shown without
// waiting.
Tformfind1& FindHere(const CommandContext& context);
// "Find Text in Files", modally; a file it chose is not opened here.
void FindInFiles(const CommandContext& context, const DialogExec& exec);

// Registers acInfoScore, acFindhere and acFindAll.
void InstallFindAndInformationCommands(ScoreCommands& commands);
