#include "window/gui/score_commands.h"

void InstallModeCommands(ScoreCommands&) {}
