#include "window/gui/score_commands.h"

void InstallFileCommands(ScoreCommands&) {}
