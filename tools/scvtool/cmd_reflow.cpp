// scvtool reflow: load a score as the score window does, reflow it at the
// row of the reflow dialog whose density is nearest the one asked for (at a
// new stave size when one is given), and save it. Questions are answered Yes; a refusal is printed and nothing is
// saved.
#include "tools/scvtool/commands.h"
#include "tools/scvtool/load_tool.h"
#include "tools/scvtool/score_tool.h"

#include "files/save_score.h"
#include "layout/bar_numbers.h"
#include "layout/pagination.h"
#include "layout/reflow.h"
#include "model/measures.h"
#include "model/score.h"
#include "model/score_window.h"
#include "playback/performance_timing.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace scvtool {
namespace {

class ToolQuestions : public ReflowQuestions {
public:
    // density: the percentage wanted; negative takes the row preselected.
    explicit ToolQuestions(double density) : density_(density) {}

    void Refuse(const std::string& text) override { std::fprintf(stderr, "scvtool reflow: %s\n", text.c_str()); }
    bool Ask(ReflowQuestion, const std::string& text) override
    {
        std::fprintf(stderr, "question (answered Yes): %s\n", text.c_str());
        return true;
    }
    int ChooseRow(const ReflowChoiceRequest& request) override
    {
        if (request.rows.empty())
            return 0;
        int best = request.selected;
        if (density_ >= 0)
            for (std::size_t r = 0; r < request.ratios.size(); ++r)
                if (std::fabs(100 * request.ratios[r] - density_)
                    < std::fabs(100 * request.ratios[std::size_t(best)] - density_))
                    best = int(r);
        std::printf("%s; chosen: %s\n", request.info.c_str(), request.rows[std::size_t(best)].c_str());
        return best + 1;
    }
    void Inform(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    std::vector<int> ChooseTitlesToFix(const std::vector<std::string>&) override { return {}; }

private:
    double density_;
};

} // namespace

int RunReflow(FrameSettings& settings, const Args& args)
{
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: scvtool reflow FILE OUT [--density N] [--stave-size INCHES]\n");
        return 2;
    }
    double density = -1;
    double staveSize = 0;
    for (std::size_t i = 2; i < args.size(); i += 2) {
        const bool known = args[i] == "--density" || args[i] == "--stave-size";
        char* end = nullptr;
        const double value = known && i + 1 < args.size() ? std::strtod(args[i + 1].c_str(), &end) : 0;
        if (!known || !end || *end != '\0' || value <= 0) {
            if (known && i + 1 < args.size())
                std::fprintf(stderr, "scvtool reflow: %s is not a %s\n", args[i + 1].c_str(),
                             args[i] == "--density" ? "percentage" : "stave size in inches");
            else
                std::fprintf(stderr, "usage: scvtool reflow FILE OUT [--density N] [--stave-size INCHES]\n");
            return 2;
        }
        (args[i] == "--density" ? density : staveSize) = value;
    }
    ToolBoxes boxes;
    // The reflow measures lyrics and titles in the fonts the program draws
    // them in.
    const ToolTextMetrics metrics;
    Score score;
    EditSession session;
    ToolScore tool(score, session, settings);
    if (!tool.Load(args[0]).ok) {
        std::fprintf(stderr, "scvtool: %s: not loaded\n", args[0].c_str());
        return 1;
    }
    PaginateSystems(score, session, session.Window().PageImageHeight());
    const PerformanceTiming times;
    RenumberAllBars(score, session, times);

    ReflowRequest request;
    request.first = 1;
    request.last = score.NStaves;
    request.oldStaveSize = request.newStaveSize = score.StaveSize;
    request.targetWidth = score.Stave(1).maxx;
    request.lineLength = settings.LineLengthSetting;
    if (staveSize > 0) {
        // As the stave size dialog's reflow: the new size taken, and the
        // systems reaching the new usable width, less the 5 pixels music
        // keeps clear of its edge.
        request.newStaveSize = staveSize;
        score.StaveSize = staveSize;
        request.targetWidth = int(UsableWidthPixels(score, score.PageLayout, staveSize)) - 5;
    }
    ToolQuestions questions(density);
    if (ReflowScore(score, session, request, questions, times) < 0) {
        std::fprintf(stderr, "scvtool reflow: the score was not reflowed\n");
        return 1;
    }
    if (!SaveScoreText(score, session, settings, args[1], 0, score.NStaves, -1, 1, false, false))
        return 1;
    int systems = 0;
    for (int s = 1; s <= score.NStaves; ++s)
        systems += s == 1 || !score.Stave(s - 1).join;
    std::printf("%d staves in %d systems on %d pages\n", int(score.NStaves), systems, int(score.PageCount));
    return 0;
}

} // namespace scvtool
