// scvtool save: load a score file of any kind and write it through the save
// path.
#include "tools/scvtool/commands.h"
#include "tools/scvtool/load_tool.h"
#include "tools/scvtool/score_tool.h"

#include "files/save_score.h"
#include "model/score.h"

#include <cstdio>

namespace scvtool {

int RunSave(FrameSettings& settings, const Args& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: scvtool save IN OUT\n");
        return 2;
    }
    ToolBoxes boxes;
    Score score;
    EditSession session;
    if (!LoadScoreForTool(score, session, settings, args[0]).ok) {
        std::fprintf(stderr, "scvtool: %s: not loaded\n", args[0].c_str());
        return 1;
    }
    // A file that loaded with errors (part of it unreadable) is still
    // written, but the run says so.
    const bool damaged = !boxes.boxes().texts(MessageKind::Error).empty();
    if (!SaveScoreText(score, session, settings, args[1], 0, score.NStaves, -1, 1, false, false))
        return 1;
    return damaged ? 1 : 0;
}

} // namespace scvtool
