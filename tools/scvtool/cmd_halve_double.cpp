// scvtool halve and scvtool double: load a score as the score window does,
// halve or double the note values of every stave with their time
// signatures, and save it.
#include "tools/scvtool/commands.h"
#include "tools/scvtool/load_tool.h"
#include "tools/scvtool/score_tool.h"

#include "files/save_score.h"
#include "layout/pagination.h"
#include "model/halve_double.h"
#include "model/score.h"
#include "model/score_window.h"

#include <cstdio>

namespace scvtool {
namespace {

int RunHalveDouble(FrameSettings& settings, const Args& args, bool halve)
{
    const char* name = halve ? "halve" : "double";
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: scvtool %s FILE OUT\n", name);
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
    // Doubling asks whether the beams of quavers may go.
    boxes.boxes().Answer(mrYes);
    const HalveDoubleResult result = HalveDouble(score, session, 1, score.NStaves, halve);
    if (!SaveScoreText(score, session, settings, args[1], 0, score.NStaves, -1, 1, false, false))
        return 1;
    std::printf("%d of %d staves %s\n", int(score.NStaves) - int(result.refused.size()), int(score.NStaves),
                halve ? "halved" : "doubled");
    return 0;
}

} // namespace

int RunHalve(FrameSettings& settings, const Args& args) { return RunHalveDouble(settings, args, true); }
int RunDouble(FrameSettings& settings, const Args& args) { return RunHalveDouble(settings, args, false); }

} // namespace scvtool
