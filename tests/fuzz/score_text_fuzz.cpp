// The text score reader on a plain file: the input is the file as it is.

#include "fuzz_support.h"

#include "files/score_reader.h"
#include "model/frame.h"
#include "model/score.h"

#include <system_error>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InstallQuietBoxes();
    const std::string path = fuzz::WriteScratchFile("score.scv", data, size);
    Score score;
    AllocateStave(score, 0);
    try {
        ReadScoreFile(path, score, FrameSettings{});
    } catch (const std::system_error&) {
    }
    return 0;
}
