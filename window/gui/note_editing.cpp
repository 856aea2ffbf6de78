#include "window/gui/score_commands.h"

void InstallNoteEditCommands(ScoreCommands&) {}
