#pragma once

// The score window's command list: every part's installer, called once when
// the window is made. The order matters: the menus list commands in the
// order they were added, and a later installer's command replaces the
// handler of an earlier one of the same name.

class ScoreCommands;

// Registers every part's commands in the window's registry.
void InstallWindowCommands(ScoreCommands& commands);
