#include "window/gui/score_commands.h"

void InstallNavigationCommands(ScoreCommands&) {}
