// scvtool mro: build a score from a recognition output file as the scan
// import window's conversion does, on the paper a fresh installation
// starts with.
#include "tools/scvtool/commands.h"
#include "tools/scvtool/score_tool.h"

#include "interchange/recognition_score.h"
#include "model/frame.h"
#include "model/frame_settings.h"

#include <cstdio>
#include <stdexcept>

namespace scvtool {
namespace {

// Takes the question's default button and tells what it was asked.
class DefaultPageFit : public PageFitAsker {
public:
    // Called back while the score is being built. It returns at once, so the conversion never
    // waits for a user, and the question goes to stderr to keep stdout for the results.
    int AskPageFit(const PageFitQuestion& question) override
    {
        std::fprintf(stderr, "scvtool: [SV Scan] %s %s -> %s\n", question.label1.c_str(), question.label2.c_str(),
                     question.okText.c_str());
        return pfOK;
    }
};

} // namespace

// Reads the recognition output, builds a score from it and writes that to the second argument.
// Each step that fails prints its message and returns 1, so the summary appears only after a
// completed write.
int RunMro(FrameSettings& settings, const Args& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: scvtool mro FILE.mro OUT.scv\n");
        return 2;
    }
    ToolBoxes boxes;
    RecognitionOutput output;
    std::string reason;
    // The two failures part here: an unreadable file is reported at once with its reason, while a
    // damaged one is reported together with a failed build.
    const MroReadStatus status = ReadRecognitionOutput(args[0], output, nullptr, &reason);
    if (status == MroReadStatus::Unreadable) {
        std::fprintf(stderr, "scvtool: %s: %s (%s)\n", args[0].c_str(), RecognitionMissingText, reason.c_str());
        return 1;
    }
    RecognitionBuildOptions options;
    options.dpiText = "300";
    options.defaultPage = StartingPageRecord(false);
    DefaultPageFit asker;
    RecognisedScore score;
    // The short circuit keeps damaged output from reaching the builder.
    if (status == MroReadStatus::Damaged || !BuildRecognisedScore(output, options, asker, score)) {
        std::fprintf(stderr, "scvtool: %s: %s\n", args[0].c_str(), RecognitionDamagedText);
        return 1;
    }
    // Writing can fail in two ways: a false result gets the damaged-file text, and an exception
    // brings its own.
    try {
        if (!WriteRecognisedScore(score, false, args[1])) {
            std::fprintf(stderr, "scvtool: %s: %s\n", args[0].c_str(), RecognitionDamagedText);
            return 1;
        }
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "scvtool: %s\n", e.what());
        return 1;
    }
    // Entry 0 of staves is not counted, so a vector of 5 entries is reported as 4 staves.
    int objects = 0;
    for (std::size_t s = 1; s < score.staves.size(); ++s)
        objects += score.staves[s]->nobj;
    // The fitted stave size is held in thousandths of an inch: 270 prints as 0.270.
    std::printf("%d staves, %d objects, stave size %.3f in, %s\n", int(score.staves.size()) - 1, objects,
                score.fit.staveSize / 1000.0, score.fit.landscape ? "landscape" : "portrait");
    // These commands are only printed, after the file has been written; nothing here carries them
    // out.
    for (const std::string& line : RecognitionMacroCommands(output.stavesToDelete, settings.ProgramVersion))
        std::printf("then: %s\n", line.c_str());
    return 0;
}

} // namespace scvtool
