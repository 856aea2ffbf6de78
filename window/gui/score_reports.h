#pragma once

// The Tools menu's reports: "Style Check", the style adviser's report on
// a system, the page shown or the whole score, in the rich-text report
// window; and "Error Report", objects attached to the wrong staves and
// staves too close, in the plain report window. Neither changes the score.

#include "window/gui/dialog_exec.h"

class ScoreCommands;
struct CommandContext;

// The style adviser, preset from the remembered range, topics and options
// (which OK stores back), then the report shown. False when the user
// aborted or chose no topic.
bool WriteStyleReport(const CommandContext& context, const DialogExec& exec);
// "Error checks" preset with the whole score and both checks, then the
// report of what they found over the range chosen. False when cancelled.
bool ErrorReport(const CommandContext& context, const DialogExec& exec);

void InstallScoreReportCommands(ScoreCommands& commands);
