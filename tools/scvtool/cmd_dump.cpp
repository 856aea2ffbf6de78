// scvtool dump: one line per stave and per object of a score file, followed
// for every note by the program's own object dump.
#include "tools/scvtool/commands.h"
#include "tools/scvtool/load_tool.h"
#include "tools/scvtool/score_tool.h"

#include "files/score_writer.h"
#include "model/object_kinds.h"
#include "model/score.h"
#include "model/stave_scans.h"

#include <algorithm>
#include <cstdio>

namespace scvtool {

// Loads one file and prints its staves in index order, each with its objects beneath it. Returns 2
// for a wrong argument count and 1 when the file does not load. A complete dump also returns 1 if
// an error message was recorded on the way.
int RunDump(FrameSettings& settings, const Args& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: scvtool dump IN\n");
        return 2;
    }
    // Stands before the load so that the messages the load raises are recorded here; the final
    // return reads them.
    ToolBoxes boxes;
    Score score;
    EditSession session;
    if (!LoadScoreForTool(score, session, settings, args[0]).ok) {
        std::fprintf(stderr, "scvtool: %s: not loaded\n", args[0].c_str());
        return 1;
    }
    std::printf("staves %d\n", int(score.NStaves));
    // Starts at 0, so with NStaves 2 up to three staves are printed. Slots without a stave are
    // skipped.
    for (int s = 0; s <= score.NStaves; ++s) {
        if (!score.Staves[s])
            continue;
        const TStave& stave = score.Stave(s);
        std::printf("stave %d:%s\n", s, StavePairsText(score, s).c_str());
        // Objects count from 1, and the clamp to MaxObjects keeps a larger nobj from running past
        // the array.
        for (int i = 1; i <= std::min<int>(stave.nobj, MaxObjects); ++i) {
            int type = stave.objects[i].typ;
            std::printf("  %d %s:%s\n", i, type < ObjectTypeCount ? ObjectKind(type).keyword : "?",
                        ObjectPairsText(score, s, i).c_str());
            if (type == otNote)
                for (const std::string& line : ObjectDumpLines(score, s, i, settings.Terminology))
                    if (!line.empty())
                        std::printf("      %s\n", line.c_str());
        }
    }
    return boxes.boxes().texts(MessageKind::Error).empty() ? 0 : 1;
}

} // namespace scvtool
