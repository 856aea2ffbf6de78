// scvtool parts: load a score as the score window does and extract every
// part of system 1 into OUTDIR, one score file each, as the part extraction
// wizard does with its choices left as the score has them.
#include "tools/scvtool/commands.h"
#include "tools/scvtool/load_tool.h"
#include "tools/scvtool/score_tool.h"

#include "interchange/part_extraction.h"
#include "model/cp1252.h"
#include "model/messages.h"
#include "model/score.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace scvtool {

int RunParts(FrameSettings& settings, const Args& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: scvtool parts FILE OUTDIR\n");
        return 2;
    }
    std::error_code error;
    if (!std::filesystem::is_directory(args[1], error)) {
        std::fprintf(stderr, "scvtool: %s: not a folder\n", args[1].c_str());
        return 1;
    }
    ToolBoxes boxes;
    Score score;
    EditSession session;
    ToolScore tool(score, session, settings);
    if (!tool.Load(args[0]).ok) {
        std::fprintf(stderr, "scvtool: %s: not loaded\n", args[0].c_str());
        return 1;
    }
    score.ScoreFileName = args[0];
    // Part files already in the folder are replaced, and the names of a
    // with-next pair are made one.
    for (int k = 0; k < 4 * score.NStaves + 4; ++k)
        boxes.boxes().Answer(mrYes);
    PartExtraction extraction(score, session, settings);
    extraction.folder = args[1];
    const StartResult result = extraction.Run([](const std::string& line, int, int) {
        std::printf("%s\n", Cp1252ToUtf8(line).c_str());
    });
    return result == StartResult::Finished ? 0 : 1;
}

} // namespace scvtool
