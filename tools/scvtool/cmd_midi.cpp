// scvtool midi: load a score as the score window does and write the MIDI
// file that the playback dialog's Save MIDI writes of the whole score, one
// stave, one system or one page.
#include "tools/scvtool/commands.h"
#include "tools/scvtool/load_tool.h"
#include "tools/scvtool/score_tool.h"

#include "layout/pagination.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/score.h"
#include "model/score_window.h"
#include "playback/performance.h"
#include "window/play_control.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace scvtool {
namespace {

bool ParseNumber(const std::string& text, long& value)
{
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0' && value >= 1;
}

// The top stave of system n (1-based); 0 when the score has fewer.
int SystemTop(const Score& score, long n)
{
    long count = 0;
    for (int s = 1; s <= score.NStaves; s = GetStaveGroup(score, s).last + 1)
        if (++count == n)
            return s;
    return 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: scvtool midi FILE OUT.mid [--range stave:N|system:N|page:N|whole] [--play-mode]\n");
    return 2;
}

} // namespace

int RunMidi(FrameSettings& settings, const Args& args)
{
    if (args.size() < 2)
        return Usage();
    std::string range = "whole";
    bool playMode = false;
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--play-mode")
            playMode = true;
        else if (args[i] == "--range" && i + 1 < args.size())
            range = args[++i];
        else
            return Usage();
    }
    const std::size_t colon = range.find(':');
    const std::string what = range.substr(0, colon);
    long n = 0;
    if (what == "whole" ? colon != std::string::npos
                        : (colon == std::string::npos || !ParseNumber(range.substr(colon + 1), n)
                           || (what != "stave" && what != "system" && what != "page"))) {
        std::fprintf(stderr, "scvtool midi: %s is not a range\n", range.c_str());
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
    // The pages the score window shows.
    PaginateSystems(score, session, session.Window().PageImageHeight());

    PerformanceOptions o;
    o.fileName = args[1];
    o.saveMode = !playMode;
    // The tempo the playback dialog takes as it opens on the score: the
    // tempo marks when the music opens with one, else the fixed tempo.
    o.tempo = TempoSetting(ShowScoreTempo(score));
    o.repeats = true;
    o.graceNotes = score.ScoreSettings.playgracenotes;
    o.proximity = score.ScoreSettings.proximity;
    if (what == "stave") {
        if (n > score.NStaves) {
            std::fprintf(stderr, "scvtool midi: the score has staves 1 to %d\n", int(score.NStaves));
            return 2;
        }
        o.firstStave = o.lastStave = std::uint16_t(n);
        o.extent = 0;
    } else if (what == "system") {
        const int top = SystemTop(score, n);
        if (top == 0) {
            std::fprintf(stderr, "scvtool midi: the score has no system %ld\n", n);
            return 2;
        }
        o.firstStave = std::uint16_t(top);
        o.lastStave = std::uint16_t(GetStaveGroup(score, top).last);
        o.extent = 2;
    } else if (what == "page") {
        const int first = firststaveonpage(score, std::uint16_t(n));
        if (first < 1) {
            std::fprintf(stderr, "scvtool midi: the score has no page %ld\n", n);
            return 2;
        }
        session.SetCurrentPage(std::uint16_t(n));
        o.firstStave = std::uint16_t(first);
        o.lastStave = std::uint16_t(laststaveonpage(score, std::uint16_t(n)));
        o.extent = 3;
    } else {
        o.firstStave = 1;
        o.lastStave = score.NStaves;
        o.extent = 4;
        o.continueToEnd = true;
    }
    if (!BuildPerformance(score, session, o)) {
        std::fprintf(stderr, "scvtool midi: no MIDI file written\n");
        return 1;
    }
    return 0;
}

} // namespace scvtool
