// scvtool merge: load a score, merge another score file into it as the
// score window's merge commands do, and save the result.
#include "tools/scvtool/commands.h"
#include "playback/performance_timing.h"
#include "tools/scvtool/load_tool.h"
#include "tools/scvtool/score_tool.h"

#include "files/merge_score.h"
#include "files/save_score.h"
#include "layout/bar_numbers.h"
#include "layout/pagination.h"
#include "model/frame.h"
#include "model/score.h"
#include "model/score_window.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace scvtool {

int RunMerge(FrameSettings& settings, const Args& args)
{
    // The staves go after the last stave unless --after or --before names one.
    if (args.size() != 3 && args.size() != 5) {
        std::fprintf(stderr, "usage: scvtool merge SCORE OTHER OUT [--after N | --before N]\n");
        return 2;
    }
    int stave = -1;
    bool after = true;
    if (args.size() == 5) {
        after = args[3] == "--after";
        if (!after && args[3] != "--before") {
            std::fprintf(stderr, "scvtool merge: unknown option %s\n", args[3].c_str());
            return 2;
        }
        char* end = nullptr;
        stave = int(std::strtol(args[4].c_str(), &end, 10));
        if (!end || *end != '\0') {
            std::fprintf(stderr, "scvtool merge: %s is not a stave number\n", args[4].c_str());
            return 2;
        }
    }
    ToolBoxes boxes;
    Score score;
    EditSession session;
    ToolScore tool(score, session, settings);
    if (!tool.Load(args[0]).ok) {
        std::fprintf(stderr, "scvtool: %s: not loaded\n", args[0].c_str());
        return 1;
    }
    if (stave < 0)
        stave = score.NStaves;
    if (stave < 1 || stave > score.NStaves) {
        std::fprintf(stderr, "scvtool merge: the score has staves 1 to %d\n", int(score.NStaves));
        return 2;
    }
    const int before = score.NStaves;
    bool merged = false;
    EditTransaction edit(score, session, UndoScope::None());
    try {
        merged = ReadScoreBody(score, session, settings, edit, after ? stave : stave - 1, args[1]);
    } catch (const Ebadfile& e) {
        std::fprintf(stderr, "scvtool: %s could not be merged: %s\n", args[1].c_str(), e.what());
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "scvtool: %s could not be merged: %s\n", args[1].c_str(), e.what());
    }
    if (!merged) {
        edit.Cancel();
        return 1;
    }
    // The program paginates the file again when it opens it, at its own
    // page size; this keeps the staves from lying on one long page.
    PaginateSystems(score, session, session.Window().PageImageHeight());
    RenumberAllBars(score, session, PerformanceTiming());
    if (!SaveScoreText(score, session, settings, args[2], 0, score.NStaves, -1, 1, false, false))
        return 1;
    std::printf("%d staves merged: %d staves\n", score.NStaves - before, int(score.NStaves));
    return 0;
}

} // namespace scvtool
