#pragma once

// The score window's command list: every part's installer, called once when
// the window is made, and the parts' tool bars. The installers' order
// matters: the menus list commands in the order they were added, and a
// later installer's command replaces the handler of an earlier one of the
// same name.

#include <map>
#include <string>

class ScoreCommands;
struct CommandContext;

// Registers every part's commands in the window's registry.
void InstallWindowCommands(ScoreCommands& commands);

// The parts' fillers of the mode tool bars, by bar name: each puts its
// bar's buttons on when the bar is first shown or asked for.
std::map<std::string, void (*)(const CommandContext&)> ModeToolBarFillers();
// The parts' hooks and first state, once the window's tool bars are made.
void PrepareToolBarParts(const CommandContext& context);
