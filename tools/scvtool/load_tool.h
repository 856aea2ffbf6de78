#pragma once

// Loading a score file of any kind through the program's own load, as the
// score window does it, for the commands that start from a file.

#include "files/load_score.h"
#include "model/score_window.h"

#include <string>

namespace scvtool {

// The page and stave size a new installation gives new scores, for those of
// the program's settings the tool has not set: scvtool reads no settings.
void UseStartingPageWhenNoneSet();


// The score window of a tool, installed for as long as it lives: without a
// screen, its page image takes the size the program's takes for the page
// and stave size of the score.
class ToolScoreWindow : public ScoreWindow {
public:
    ToolScoreWindow();
    ~ToolScoreWindow() override;
    ToolScoreWindow(const ToolScoreWindow&) = delete;
    ToolScoreWindow& operator=(const ToolScoreWindow&) = delete;
    bool AllocatePageImage() override;
};

// A fresh score with its page-level stave, then the file loaded into it
// (a template on the starting page). Undo is switched off so that no
// scratch file is made. With a window, the score's settings first get the
// defaults the program's score window gives them.
LoadScoreResult LoadScoreForTool(const std::string& fileName, const ToolScoreWindow* window = nullptr);

// What the score window does to a score file it opens, after the load and
// before its first page is drawn, for a score loaded by LoadScoreForTool:
// unnamed staves named, the typing place after the first stave's start, the
// page image sized for the page and stave size, the systems paginated into
// it (one edit), objects off the paper removed (the question answered with
// its default), the bars numbered and the queued commands
// (MacroCommandList) run.
void SettleAsScoreWindow(ToolScoreWindow& window);

} // namespace scvtool
