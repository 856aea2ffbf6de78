#pragma once

// "Insert tuplets" of the block tool bar: with two notes of one stave
// selected, asks for the tuplet (TFormTuplet) and writes its notes between
// them (window/tuplet_insertion.h).

#include "window/gui/dialog_exec.h"

class ScoreCommands;
struct CommandContext;

// True when the dialog was confirmed and the notes were written.
bool InsertTuplets(const CommandContext& context, const DialogExec& exec);

void InstallTupletCommand(ScoreCommands& commands);
