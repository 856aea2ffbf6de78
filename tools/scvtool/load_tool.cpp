/*
 * Loads a score for the tool's commands with a score window object behind it, so that engine code
 * which asks for a window finds one. ToolScore ties the caller's score, session and settings to
 * such a window by reference, so all three must outlive it. Its Load clears the old state, reads
 * the file and then sizes the page image. SettleAsScoreWindow is a separate step for a score
 * already loaded: it names staves, paginates, numbers bars and plays the macro commands.
 */
#include "tools/scvtool/load_tool.h"
#include "tools/scvtool/commands.h"

#include "files/repair.h"
#include "layout/bar_numbers.h"
#include "layout/pagination.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/horizontal_measures.h"
#include "model/measures.h"
#include "model/object_creation.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/score_window.h"
#include "model/selection_building.h"
#include "model/stave_names.h"
#include "model/undo_ring.h"
#include "playback/performance_timing.h"
#include "window/macro_commands.h"

namespace scvtool {

// Raises a flag in the shared settings that the destructor lowers, so the flag follows the life of
// this one window.
ToolScoreWindow::ToolScoreWindow(const Score& score, EditSession& session, FrameSettings& settings)
    : ScoreWindow(session), score_(score), settings_(settings)
{
    settings_.ScoreWindowExists = true;
    // The engine words its messages as the program's settings say.
    ownOptions.Terminology = settings.Terminology;
}

ToolScoreWindow::~ToolScoreWindow()
{
    settings_.ScoreWindowExists = false;
}

// Returns false and leaves the size as it was when the layout and stave size give no positive
// width or height.
bool ToolScoreWindow::AllocatePageImage()
{
    const TPageImageSize size = PageImageSizeFor(score_.PageLayout, score_.StaveSize, 32);
    if (size.width <= 0 || size.height <= 0)
        return false;
    SetPageImageSize(size.width, size.height);
    return true;
}

// Installs a pointer to its own member, so the object must live as long as text is measured; the
// destructor resets the pointer to null.
ToolTextMetrics::ToolTextMetrics() { SetTextMetrics(&metrics_); }

ToolTextMetrics::~ToolTextMetrics() { SetTextMetrics(nullptr); }

ToolScore::ToolScore(Score& score, EditSession& session, FrameSettings& settings)
    : score_(score), session_(session), settings_(settings), window_(score, session, settings)
{
}

LoadScoreResult ToolScore::Load(const std::string& fileName)
{
    LoadScoreResult result = LoadScoreForTool(score_, session_, settings_, fileName, &window_);
    // The size comes from the page layout and stave size of the score just read, so it can only be
    // worked out after a successful load.
    if (result.ok)
        window_.AllocatePageImage();
    return result;
}

// The score and session are reset before the file is read, so their former contents are gone even
// if loading fails. The window is only tested for null: without one, the score's window settings
// are not set here.
LoadScoreResult LoadScoreForTool(Score& score, EditSession& session, FrameSettings& settings,
                                 const std::string& fileName, const ScoreWindow* window)
{
    // A template takes the page and stave size of new scores.
    UseStartingPageWhenNoneSet(settings);
    ResetScore(score);
    ResetSession(session);
    settings.DebugOptions.clear();
    if (window)
        SetScoreWindowSettings(score.ScoreSettings);
    AllocateStave(score, 0);
    UndoDepth = 0;
    return LoadScoreFile(score, session, settings, fileName);
}

void SettleAsScoreWindow(Score& score, EditSession& session, FrameSettings& settings, ScoreWindow& window)
{
    NameUnnamedStaves(score, 1, score.NStaves, settings.Terminology);
    if (score.NStaves >= 1 && score.Staves[1])
        session.InsertX = TypingStartX(score, 1);
    for (int s = 1; s <= score.NStaves; ++s)
        if (score.Staves[s])
            score.Stave(s).staveEdit = 0;
    // Must come before the pagination below, which works from the page image's height.
    window.AllocatePageImage();
    for (int s = 1; s <= score.NStaves; ++s)
        if (score.Staves[s])
            RecalcStaveExtents(score, score.Stave(s));
    // The braces end the transaction with the pagination, before off-paper objects are removed.
    if (score.NStaves > 0) {
        EditTransaction edit(score, session, UndoScope::WholeScore(score));
        PaginateSystems(score, session, window.PageImageHeight());
    }
    RemoveOffPaperObjects(score, [&score, &session](int first, int last, bool deleteThem) {
        return FindOffPaperObjects(score, session, first, last, deleteThem);
    });
    RenumberAllBars(score, session, PerformanceTiming());
    // The macro commands come last, so they act on a score that is already paginated and numbered.
    ScoreMacroWindow macros(score, session, settings);
    PlayMacroCommands(score, session, settings.MacroCommandList, macros);
}

} // namespace scvtool
