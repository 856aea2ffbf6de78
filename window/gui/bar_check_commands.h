#pragma once

// The score window's bar-length checks: "Check bar lengths" over the page
// or the whole score with its list of problem bars, showing a listed bar,
// the question marks over the problem bars of the page, the checks of one
// bar (the bar a selected bar line closes, the bar under the pointer) and
// the bar line's advanced information. Checking never changes the score.

#include "window/gui/dialog_exec.h"

#include <string>

class QPoint;

class ScoreCommands;
class Tbadbarform;
struct CommandContext;

// "Check bar lengths": the dialog, then the check with its progress window;
// the list of problem bars, or the message that there is none. False when
// cancelled.
bool BarCheckCommand(const CommandContext& context, const DialogExec& exec);

// The problem-bar list of the program, made on first use.
Tbadbarform& BadBarWindow(const CommandContext& context);

// Shows the page of the stave with the insertion point just after the bar
// line that opens the bar, and marks the problem bars of the page.
void ShowBar(const CommandContext& context, int stave, int bar);

// A question mark over every listed problem bar of the page shown.
void DrawMarkedBars(const CommandContext& context);

// The check of the bar that the selected bar line closes, and of the bar
// under the last click: the message of its problem, or "No problems
// found.". The text shown.
std::string CheckLastBarCommand(const CommandContext& context);
std::string CheckBarAtPointerCommand(const CommandContext& context);

// A right click on a question mark of a problem bar (a pixel of the
// warning colour at x, y of the page image) offers the check of that bar
// at the screen point; false, and nothing shown, elsewhere.
bool ShowBadBarMenu(const CommandContext& context, int x, int y, const QPoint& screen);

// The selected bar line's stave, index, bar numbers and expected start time.
std::string BarInformationCommand(const CommandContext& context);

void InstallBarCheckCommands(ScoreCommands& commands);
