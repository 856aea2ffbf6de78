#pragma once

// Loading a score file of any kind through the program's own load, as the
// score window does it, for the commands that start from a file.

#include "files/load_score.h"
#include "model/frame.h"
#include "model/score.h"
#include "model/score_window.h"
#include "render/text_measures.h"

#include <string>

namespace scvtool {


// The score window of a tool, its session's for as long as it lives: without a
// screen, its page image takes the size the program's takes for the page
// and stave size of the score.
class ToolScoreWindow : public ScoreWindow {
public:
    // score: the score whose page the page image is sized for; session:
    // the session whose mode and current stave the window switches;
    // settings: the program's, which are told a score window exists.
    ToolScoreWindow(const Score& score, EditSession& session, FrameSettings& settings);
    ~ToolScoreWindow() override;
    ToolScoreWindow(const ToolScoreWindow&) = delete;
    ToolScoreWindow& operator=(const ToolScoreWindow&) = delete;
    bool AllocatePageImage() override;

private:
    const Score& score_;
    FrameSettings& settings_;
};

// The texts measured, for as long as it lives, with the fonts the program
// draws them in. The font files are opened only when a text is measured.
class ToolTextMetrics {
public:
    ToolTextMetrics();
    ~ToolTextMetrics();
    ToolTextMetrics(const ToolTextMetrics&) = delete;
    ToolTextMetrics& operator=(const ToolTextMetrics&) = delete;

private:
    FontFileTextMetrics metrics_;
};

// A score file opened for a command that lays the score out: the texts
// measured as the program measures them, the tool's score window on its session
// and, once the file is loaded, its page image sized for the score's page
// and stave size, so that the command paginates and spaces the score as the
// program does.
class ToolScore {
public:
    // score and session: what the command works on, loaded by Load;
    // settings: the program's, which it is loaded with.
    ToolScore(Score& score, EditSession& session, FrameSettings& settings);
    ToolScore(const ToolScore&) = delete;
    ToolScore& operator=(const ToolScore&) = delete;
    LoadScoreResult Load(const std::string& fileName);
    ToolScoreWindow& window() { return window_; }

private:
    Score& score_;
    EditSession& session_;
    FrameSettings& settings_;
    ToolTextMetrics metrics_;
    ToolScoreWindow window_;
};

// The score made fresh with its page-level stave and the session put back to
// its start, then the file loaded into the score (a template on the starting
// page). Undo is switched off so that no scratch file is made. With a
// window, the score's settings first get the defaults the program's score
// window gives them.
LoadScoreResult LoadScoreForTool(Score& score, EditSession& session, FrameSettings& settings,
                                 const std::string& fileName, const ScoreWindow* window = nullptr);

// What the score window does to a score file it opens, after the load and
// before its first page is drawn, for a score loaded by LoadScoreForTool:
// unnamed staves named, the typing place after the first stave's start, the
// page image sized for the page and stave size, the systems paginated into
// it (one edit), objects off the paper removed (the question answered with
// its default), the bars numbered and the queued commands
// (MacroCommandList) run.
void SettleAsScoreWindow(Score& score, EditSession& session, FrameSettings& settings, ScoreWindow& window);

} // namespace scvtool
