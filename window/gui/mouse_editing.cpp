#include "window/gui/mouse_editing.h"

#include "window/gui/score_commands.h"

void MainImageMouseDown(TMDIChild&, QMouseEvent&) {}
void MainImageMouseMove(TMDIChild&, QMouseEvent&) {}
void MainImageMouseUp(TMDIChild&, QMouseEvent&) {}
void MainImageDblClick(TMDIChild&, QMouseEvent&) {}

void InstallMouseCommands(ScoreCommands&) {}
