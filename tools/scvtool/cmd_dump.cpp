// scvtool dump: one line per stave and per object of a text score file.
#include "tools/scvtool/commands.h"
#include "tools/scvtool/score_tool.h"

#include "files/score_writer.h"
#include "model/score.h"

#include <cstdio>

namespace scvtool {

int RunDump(const Args& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: scvtool dump IN\n");
        return 2;
    }
    ToolBoxes boxes;
    ScoreReadResult read;
    if (!ReadScoreForTool(args[0], read))
        return 1;
    std::printf("staves %d\n", int(NStaves));
    for (int s = 0; s <= NStaves; ++s) {
        if (!Staves[s])
            continue;
        const TStave& stave = Stave(s);
        std::printf("stave %d:%s\n", s, StavePairsText(s).c_str());
        for (int i = 1; i <= std::min<int>(stave.nobj, MaxObjects); ++i) {
            int type = stave.objects[i].typ;
            std::printf("  %d %s:%s\n", i, type < ObjectTypeCount ? ObjectTypeKeywords[type] : "?",
                        ObjectPairsText(s, i).c_str());
        }
    }
    return read.damaged ? 1 : 0;
}

} // namespace scvtool
