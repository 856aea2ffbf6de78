#include "window/gui/score_commands.h"

void InstallPrintCommands(ScoreCommands&) {}
