// The text score reader on a plain file: the input is the file as it is.

#include "fuzz_support.h"

#include "files/score_reader.h"
#include "model/score.h"

#include <system_error>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InstallQuietBoxes();
    const std::string path = fuzz::WriteScratchFile("score.scv", data, size);
    ResetScore();
    AllocateStave(TheScore, 0);
    try {
        ReadScoreFile(path, TheScore);
    } catch (const std::system_error&) {
    }
    ResetScore();
    return 0;
}
