// A recognition output read into its tables and, when it reads, built into
// score staves as the scan import builds them (nothing is written): the
// first byte chooses the resolution, the paper's room and whether curves
// and words are included; every page-fit question is answered by the
// second bit of it.

#include "fuzz_support.h"

#include "interchange/recognition_score.h"

#include <cstdlib>
#include <string>

namespace {

class FixedAnswer : public PageFitAsker {
public:
    explicit FixedAnswer(int answer) : answer_(answer) {}
    int AskPageFit(const PageFitQuestion&) override { return answer_; }

private:
    int answer_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InstallQuietBoxes();
    const std::uint8_t choice = size > 0 ? data[0] : 0;
    static RecognitionOutput output;   // the tables live for the whole run, as in the program
    if (ReadRecognitionText(std::string_view(reinterpret_cast<const char*>(data), size), output)
        != MroReadStatus::Read)
        return 0;
    for (int n = 1; n <= output.notes.count(); ++n)
        if (output.notes[n].chord < 1 || output.notes[n].chord > output.chords.count())
            std::abort();

    RecognitionBuildOptions options;
    options.dpiText = (choice & 1) ? "300" : "72";
    options.includeCurves = choice & 4;
    options.includeWords = choice & 8;
    options.allowAccents = choice & 16;
    options.defaultPage.width = (choice & 32) ? 8.5 : 3;
    options.defaultPage.height = 11;
    options.defaultPage.leftMargin = options.defaultPage.rightMargin = 1;
    options.defaultPage.topMargin = options.defaultPage.bottomMargin = 1;
    FixedAnswer asker((choice & 2) ? pfOK : pfOther);
    RecognisedScore score;
    if (BuildRecognisedScore(output, options, asker, score))
        for (std::size_t s = 1; s < score.staves.size(); ++s)
            if (score.staves[s]->nobj > 250)
                std::abort();
    return 0;
}
