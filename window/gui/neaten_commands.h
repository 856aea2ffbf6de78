#pragma once

// The score window's neaten commands (the dialog, this system, this page,
// the whole score) and its note alignment tool. Dialogs are shown through
// a DialogExec so that tests can answer them without showing anything.

#include "window/gui/dialog_exec.h"

class ScoreCommands;
struct CommandContext;

// "Neaten Bars": the neaten dialog preset with the remembered options; on
// OK the options are remembered and the chosen extent neatened. False when
// cancelled.
bool NeatenWithDialog(const CommandContext& context, const DialogExec& exec);
// The menu entries: the extent with the remembered options, without
// justifying first; the page and the score after their warnings.
void NeatenByMenu(const CommandContext& context, int extent);

// "Fixup note Alignment": the note alignment tool. False when not OK.
bool AlignNotesWithDialog(const CommandContext& context, const DialogExec& exec);

void InstallNeatenCommands(ScoreCommands& commands);
