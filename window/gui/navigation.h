#pragma once

// Scrolling and page navigation of the score window: the arithmetic of a
// scroll step and of the page-number prompt, kept apart from the window so
// that it can be checked on its own. The window's own routines
// (imagescroll, ScrollToPoint, GotoPage, SetCurrentStave, the caret, the
// page steps that a block or the working area follows) are members of
// TMDIChild (navigation.cpp); the page commands below work on a command's
// context.

#include <string>

class ScoreCommands;
struct CommandContext;

// The page-number prompt's answer within 1..pageCount: above the count the
// last page, below 1 the first. corrected tells whether it changed.
int CorrectedPageNumber(int page, int pageCount, bool& corrected);
// "Page  5 does not exist. Moving to page 3." (texts 128, 104 and 105).
std::string MissingPageText(int typed, int page);

// The Page menu's commands that work on the view alone: the page number
// asked for, the next and previous page (Alt+PgDown, Alt+PgUp), the top and
// bottom stave of the page shown, and pagination again.
void Pagenumber1Click(const CommandContext& context);
void acNextpageExecute(const CommandContext& context);
void acPrevPageExecute(const CommandContext& context);
void acPageTopExecute(const CommandContext& context);
void acPageBottomExecute(const CommandContext& context);
void RepaginateitemClick(const CommandContext& context);
