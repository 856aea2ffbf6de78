// scvtool check: load a score as the score window does and print the
// bar-length check of the whole score, one line per problem bar.
#include "tools/scvtool/commands.h"
#include "tools/scvtool/load_tool.h"
#include "tools/scvtool/score_tool.h"

#include "model/cp1252.h"
#include "layout/pagination.h"
#include "model/object_access.h"
#include "model/score.h"
#include "playback/bar_check.h"

#include <cstdio>
#include <string>

namespace scvtool {

int RunCheck(FrameSettings& settings, const Args& args)
{
    const bool braced = args.size() == 2 && args[1] == "--braced";
    if (args.size() != 1 && !braced) {
        std::fprintf(stderr, "usage: scvtool check FILE [--braced]\n");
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
    // An imported score comes without pages; the score window gives it
    // them before anything is shown, and the lines name the pages.
    for (int n = 1; n <= score.NStaves; ++n)
        if (StaveExists(score, n) && score.Stave(n).pagen == 0) {
            PaginateActive(score, session);
            break;
        }
    const CheckPagesResult result = CheckPages(score, session, 1, score.NStaves, braced, false, AllNoteHeads, braced);
    if (result.count == 0) {
        std::printf("%s\n", NoBadBarsMessage(false, settings.Terminology).c_str());
        return 0;
    }
    for (int i = 1; i <= BadBarCount(); ++i) {
        const TBadBarEntry& entry = BadBarList[std::size_t(i)];
        // One line a bar: the paragraph break of a message becomes a blank.
        std::string message;
        for (const char c : BadBarMessage(entry, settings.Terminology))
            if (c != '\n')
                message += c;
            else if (message.empty() || message.back() != ' ')
                message += ' ';
        std::printf("%s: %s\n", BadBarLine(score, entry, settings.Terminology).c_str(), Cp1252ToUtf8(message).c_str());
    }
    std::printf("%s\n", BadBarCountText(result.count).c_str());
    return 0;
}

} // namespace scvtool
