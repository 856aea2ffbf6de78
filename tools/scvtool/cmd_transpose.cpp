// scvtool transpose: load a score as the score window does, transpose the
// whole score as the "Transposing" dialog does (respacing the bars, six
// sharps chosen over six flats) and save it.
#include "tools/scvtool/commands.h"
#include "tools/scvtool/load_tool.h"
#include "tools/scvtool/score_tool.h"

#include "files/save_score.h"
#include "layout/pagination.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/score_window.h"
#include "window/transposition.h"

#include <cstdio>
#include <cstdlib>

namespace scvtool {

// The distance is settled before anything is loaded, so a mistyped one ends with 2 without
// touching a file. A failed load, transposition or save ends with 1.
int RunTranspose(FrameSettings& settings, const Args& args)
{
    int semitones = 0;
    bool known = false;
    if (args.size() == 4 && args[2] == "--semitones") {
        char* end = nullptr;
        const long value = std::strtol(args[3].c_str(), &end, 10);
        // The whole argument must be a number: "3x" stops at the x and is refused. An empty
        // argument would pass the end test with value 0, hence its own check. The range is tested
        // on the long, so a number too big for an int is refused before its narrowed value is
        // used.
        known = end && *end == '\0' && !args[3].empty() && value >= -MaxTransposeDistance
             && value <= MaxTransposeDistance;
        semitones = int(value);
    } else if (args.size() == 4 && args[2] == "--interval") {
        known = IntervalSemitones(args[3], semitones);
    } else {
        std::fprintf(stderr, "usage: scvtool transpose FILE OUT --semitones N | --interval NAME\n");
        return 2;
    }
    // Tested before the zero check, because "abc" also parses as 0 and would otherwise get the
    // wrong message.
    if (!known) {
        std::fprintf(stderr, "scvtool transpose: %s is not a distance of -24 to 24 semitones nor an interval\n",
                     args[3].c_str());
        return 2;
    }
    if (semitones == 0) {
        std::fprintf(stderr, "scvtool transpose: a transposition by no distance changes nothing\n");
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
    TransposeRequest request;
    request.distance = semitones;
    request.extent = teWholeScore;
    // Any outcome but Done ends here, before the save, so OUT is not written.
    if (Transpose(score, session, request) != TransposeOutcome::Done)
        return 1;
    for (int s = 1; s <= score.NStaves; ++s)
        StaveRefresh(score, session, s);
    if (!SaveScoreText(score, session, settings, args[1], 0, score.NStaves, -1, 1, false, false))
        return 1;
    // The sign becomes the last word: -1 prints "1 semitone down", 3 prints "3 semitones up".
    std::printf("%d staves transposed by %d semitone%s %s\n", int(score.NStaves), std::abs(semitones),
                std::abs(semitones) == 1 ? "" : "s", semitones > 0 ? "up" : "down");
    return 0;
}

} // namespace scvtool
