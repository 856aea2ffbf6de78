// scvtool neaten: load a score as the score window does, neaten one system
// or every system with the score's neatening settings, and save it.
#include "tools/scvtool/commands.h"
#include "tools/scvtool/load_tool.h"
#include "tools/scvtool/score_tool.h"

#include "files/save_score.h"
#include "layout/bar_numbers.h"
#include "layout/neaten.h"
#include "layout/pagination.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/score_window.h"
#include "playback/performance_timing.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace scvtool {

// Paginates and renumbers the loaded score, collects the top stave of each system, neatens the
// chosen ones and saves. A system that cannot be neatened is reported and does not stop the run,
// so the file is saved even when none was changed.
int RunNeaten(FrameSettings& settings, const Args& args)
{
    // 0 means every system. It cannot clash with a number the user gives, since anything below 1
    // is refused.
    long system = 0;
    if (args.size() == 4 && args[2] == "--system") {
        char* end = nullptr;
        system = std::strtol(args[3].c_str(), &end, 10);
        // The check on the end pointer refuses text such as "3x"; an empty argument parses as 0
        // and is caught by the lower limit.
        if (!end || *end != '\0' || system < 1) {
            std::fprintf(stderr, "scvtool neaten: %s is not a system number\n", args[3].c_str());
            return 2;
        }
    } else if (args.size() != 2) {
        std::fprintf(stderr, "usage: scvtool neaten FILE OUT [--system N]\n");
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
    PaginateSystems(score, session, session.Window().PageImageHeight());
    const PerformanceTiming times;
    RenumberAllBars(score, session, times);

    // Filled in stave order, so system N is entry N - 1.
    std::vector<int> tops;
    for (int s = 1; s <= score.NStaves; ++s)
        if (IsSystemTop(score, s))
            tops.push_back(s);
    // Can only be checked once the systems are known; the run ends before anything is saved.
    if (system > long(tops.size())) {
        std::fprintf(stderr, "scvtool neaten: the score has systems 1 to %zu\n", tops.size());
        return 2;
    }
    int neatened = 0;
    int n = 0;
    for (const int top : tops) {
        ++n;
        // n advances before this test, so it stays the system's number in the score even when
        // earlier ones are skipped.
        if (system && n != system)
            continue;
        // A system without notes is passed over silently and does not count as neatened; the other
        // failures are named on stderr.
        const NeatenResult result = NeatenSystem(score, session, times, top, score.ScoreSettings.proximity, settings.NeatenFactor);
        if (result == NeatenResult::Neatened)
            ++neatened;
        else if (result != NeatenResult::NoNotes)
            std::fprintf(stderr, "system %d (staves %d to %d) left as it was: %s\n", n, top,
                         int(GetStaveGroup(score, top).last),
                         result == NeatenResult::Untimed ? "too few timed notes" : "no free space");
    }
    // Covers every stave, also when only one system was asked for, and comes before the save.
    for (int s = 1; s <= score.NStaves; ++s)
        StaveRefresh(score, session, s);
    if (!SaveScoreText(score, session, settings, args[1], 0, score.NStaves, -1, 1, false, false))
        return 1;
    // With --system the total is 1, so the line reads "1 of 1" or "0 of 1".
    std::printf("%d of %d systems neatened\n", neatened, system ? 1 : int(tops.size()));
    return 0;
}

} // namespace scvtool
