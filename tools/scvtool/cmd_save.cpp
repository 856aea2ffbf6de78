// scvtool save: read a text score file and write it through the save path.
#include "tools/scvtool/commands.h"
#include "tools/scvtool/score_tool.h"

#include "files/score_writer.h"
#include "model/score.h"

#include <cstdio>

namespace scvtool {

int RunSave(const Args& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: scvtool save IN OUT\n");
        return 2;
    }
    ToolBoxes boxes;
    ScoreReadResult read;
    if (!ReadScoreForTool(args[0], read))
        return 1;
    std::string error;
    if (WriteScoreFile(args[1], 0, NStaves, -1, false, false, error) != ScoreWriteResult::Written) {
        std::fprintf(stderr, "scvtool: %s: %s\n", args[1].c_str(), error.c_str());
        return 1;
    }
    return read.damaged ? 1 : 0;
}

} // namespace scvtool
