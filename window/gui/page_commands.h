#pragma once

// The score window's header and footer command, its page numbering
// command and its stave information command. Dialogs are shown through a
// DialogExec so that tests can answer them without showing anything.

#include "window/gui/dialog_exec.h"

class ScoreCommands;
struct CommandContext;

// "Header/Footer": in music mode asks whether to define the header or the
// footer and shows that strip of the page, with the page-level stave
// current; in any other mode goes back to the stave, page and insertion
// point the editing began from. True when the mode changed.
bool HeadFootExecute(const CommandContext& context, const DialogExec& exec);
// Leaves the header or footer view (and a text being typed into it, which
// is dropped) for the stave, page and insertion point the editing began
// from, in music mode. False when no header or footer is being edited.
bool LeaveHeaderFooterEditing(const CommandContext& context);

// "Page Numbering": the score's page-numbering settings through their
// dialog; OK stores them, marks the score modified and repaints the page.
// True when confirmed.
bool PageNumExecute(const CommandContext& context, const DialogExec& exec);

// The stave information window for the current stave.
void ShowStaveInformation(const CommandContext& context, const DialogExec& exec);

void InstallPageCommands(ScoreCommands& commands);
