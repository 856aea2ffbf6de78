#include "window/gui/score_commands.h"

void InstallPlacingCommands(ScoreCommands&) {}
