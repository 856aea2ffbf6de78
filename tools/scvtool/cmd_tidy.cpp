// scvtool tidy: load a score as the score window does, run the tidying
// routines over every stave and save it.
#include "tools/scvtool/commands.h"
#include "tools/scvtool/load_tool.h"
#include "tools/scvtool/score_tool.h"

#include "files/save_score.h"
#include "layout/bar_numbers.h"
#include "layout/pagination.h"
#include "layout/system_tidy.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/score_window.h"
#include "model/tidy.h"
#include "playback/performance_timing.h"

#include <cstdio>

namespace scvtool {

// Every failure leaves before the counts are printed, so they appear only for a score that was
// saved. A wrong argument count gives 2, a failed load or save 1.
int RunTidy(FrameSettings& settings, const Args& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: scvtool tidy FILE OUT\n");
        return 2;
    }
    ToolBoxes boxes;
    Score score;
    EditSession session;
    ToolScore tool(score, session, settings);
    if (!tool.Load(args[0]).ok) {
        std::fprintf(stderr, "scvtool: %s: not loaded\n", args[0].c_str());
        return 1;
    }
    // Follows Load, which sizes the page image of the tool's window from the loaded score; the
    // height used here depends on it.
    PaginateSystems(score, session, session.Window().PageImageHeight());
    const PerformanceTiming times;
    RenumberAllBars(score, session, times);

    const int zeroSize = RemoveZeroSizeObjects(score, session, 1, score.NStaves);
    const int lines = NormaliseLines(score, session, 1, score.NStaves);
    int restsRemoved = 0;
    // Two results come back: the bars filled as the return value, the rests removed through the
    // last argument.
    const int filled = FillEmptyBarsWithRests(score, session, times, 1, score.NStaves, restsRemoved);
    const int starts = AlignSystemStarts(score, session, 1, score.NStaves, settings.LineLengthSetting);
    // Staves count from 1 up to and including NStaves.
    for (int s = 1; s <= score.NStaves; ++s)
        StaveRefresh(score, session, s);
    // The tidying above may have changed what stands in the bars since the first numbering, so
    // they are numbered again before saving.
    RenumberAllBars(score, session, times);
    if (!SaveScoreText(score, session, settings, args[1], 0, score.NStaves, -1, 1, false, false))
        return 1;
    std::printf("%d zero-size objects removed\n%d lines turned round\n%d empty bars filled, %d rests removed\n"
                "%d system starts aligned\n",
                zeroSize, lines, filled, restsRemoved, starts);
    return 0;
}

} // namespace scvtool
