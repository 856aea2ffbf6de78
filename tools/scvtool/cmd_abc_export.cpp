// scvtool abc-export: load a score as the score window does and write it as
// one ABC tune, numbered 1, with what the "Export to ABC format" dialog
// proposes: the title and composer from the texts of the first stave, the
// key of its key signature, the unit note length of its time signature and
// the tempo.
#include "tools/scvtool/commands.h"
#include "tools/scvtool/load_tool.h"
#include "tools/scvtool/score_tool.h"

#include "interchange/abc_export.h"
#include "interchange/abc_writer.h"
#include "model/frame.h"

#include <cstdio>
#include <string>
#include <vector>

namespace scvtool {

int RunAbcExport(FrameSettings& settings, const Args& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: scvtool abc-export FILE OUT.abc\n");
        return 2;
    }
    ToolBoxes boxes;
    // Texts measured as the window measures them: chord symbols find their
    // notes and the composer is proposed by where texts end.
    const ToolTextMetrics metrics;
    Score score;
    EditSession session;
    if (!LoadScoreForTool(score, session, settings, args[0]).ok) {
        std::fprintf(stderr, "scvtool: %s: not loaded\n", args[0].c_str());
        return 1;
    }
    const AbcScoreSource source = AbcSourceOfScore(score, settings, session);
    const AbcTuneFields fields = ProposedAbcTuneFields(source);
    const std::vector<std::string> tune = WriteAbcTune(source, fields);
    std::string error;
    if (!WriteAbcTuneFile(args[1], tune, error)) {
        std::fprintf(stderr, "scvtool abc-export: %s\n", error.c_str());
        return 1;
    }
    std::printf("%d staves written as one ABC tune to %s\n", int(source.staves.size()), args[1].c_str());
    return 0;
}

} // namespace scvtool
