#pragma once

// The score window's bar commands: bar maintenance, going to a bar number,
// renumbering, a forced bar number, moving a bar up or down between
// systems, and multi-bar rests (merging a run of rests into one, changing
// its value). Dialogs are shown through a
// DialogExec so that tests can answer them without showing anything.

#include "window/gui/dialog_exec.h"
#include "window/gui/command_context.h"

class ScoreCommands;
struct EditSession;
struct Score;

// The bar line a bar command is for: the first selected object, else the
// focus object. False when that is not a bar line.
bool ChosenBarline(const Score& score, const EditSession& session, int& stave, int& index);

// "Bar Maintenance": the dialog preset from the score; on OK its settings
// are stored and its operation runs (go to a bar, renumber, move a bar).
// True when confirmed.
bool BarMaintenanceCommand(const CommandContext& context, const DialogExec& exec);

// Shows the page of bar n with the insertion point at its start; an error
// box when no bar has that number. True when found.
bool GotoBar(const CommandContext& context, int n);

// "Force bar number to be..." for the first selected bar line: the dialog
// preset from it; on OK with a changed number it is stored and the bars
// renumbered. True when the number changed.
bool ForceBarNumberCommand(const CommandContext& context, const DialogExec& exec);

// "Move last bar down" and "Move first bar up" for the system of the
// current stave.
bool MoveLastBarDownCommand(const CommandContext& context);
bool MoveFirstBarUpCommand(const CommandContext& context);

void InstallBarCommands(ScoreCommands& commands);
