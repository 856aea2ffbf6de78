#include "tools/scvtool/load_tool.h"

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

ToolScoreWindow::ToolScoreWindow()
{
    SetScoreWindow(this);
    settings::ScoreWindowExists = true;
}

ToolScoreWindow::~ToolScoreWindow()
{
    settings::ScoreWindowExists = false;
    SetScoreWindow(nullptr);
}

bool ToolScoreWindow::AllocatePageImage()
{
    const TPageImageSize size = PageImageSizeFor(PageLayout, StaveSize, 32);
    if (size.width <= 0 || size.height <= 0)
        return false;
    SetPageImageSize(size.width, size.height);
    return true;
}

ToolTextMetrics::ToolTextMetrics() { SetTextMetrics(&metrics_); }

ToolTextMetrics::~ToolTextMetrics() { SetTextMetrics(nullptr); }

LoadScoreResult ToolScore::Load(const std::string& fileName)
{
    LoadScoreResult result = LoadScoreForTool(fileName, &window_);
    if (result.ok)
        window_.AllocatePageImage();
    return result;
}

void UseStartingPageWhenNoneSet()
{
    if (settings::DefaultPageRecord.width <= 0 || settings::DefaultPageRecord.height <= 0)
        settings::DefaultPageRecord = StartingPageRecord(false);
    if (settings::DefaultStaveSize <= 0)
        settings::DefaultStaveSize = StartingStaveSize;
}

LoadScoreResult LoadScoreForTool(const std::string& fileName, const ToolScoreWindow* window)
{
    // A template takes the page and stave size of new scores.
    UseStartingPageWhenNoneSet();
    ResetScore();
    if (window)
        SetScoreWindowSettings(ScoreSettings);
    AllocateStave(TheScore, 0);
    UndoDepth = 0;
    return LoadScoreFile(TheScore, fileName);
}

void SettleAsScoreWindow(ToolScoreWindow& window)
{
    NameUnnamedStaves(TheScore, 1, NStaves);
    if (NStaves >= 1 && Staves[1])
        InsertX = TypingStartX(TheScore, 1);
    for (int s = 1; s <= NStaves; ++s)
        if (Staves[s])
            Stave(s).staveEdit = 0;
    window.AllocatePageImage();
    settings::PrintMode = false;
    for (int s = 1; s <= NStaves; ++s)
        if (Staves[s])
            RecalcStaveExtents(TheScore, Stave(s));
    if (NStaves > 0) {
        EditTransaction edit(TheScore, TheSession, UndoScope::WholeScore(TheScore));
        PaginateSystems(TheScore, TheSession, window.PageImageHeight());
    }
    RemoveOffPaperObjects(TheScore, [](int first, int last, bool deleteThem) {
        return FindOffPaperObjects(TheScore, TheSession, first, last, deleteThem);
    });
    RenumberAllBars(TheScore, PerformanceTiming());
    ScoreMacroWindow macros(TheScore, TheSession);
    PlayMacroCommands(TheScore, TheSession, macros);
}

} // namespace scvtool
