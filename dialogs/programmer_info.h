#pragma once

// The programmer information command over the running program's windows.

#include "model/debug_options.h"

class QWidget;

// The values the information shows, read from the frame window and its
// screen; backupIntervalMs is the frame's automatic-save interval.
ProgrammerInfoValues GatherProgrammerInfo(const QWidget* frame, int backupIntervalMs);
void ShowProgrammerInfo(const QWidget* frame, int backupIntervalMs);
