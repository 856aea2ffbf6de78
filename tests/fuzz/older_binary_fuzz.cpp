// The reader of the older binary score format: the kind test, then the
// reader on every file the kind test lets through, and the ABC writer on
// what it read (a damaged record reaches the writers as it was read).

#include "fuzz_support.h"

#include "files/binary_format.h"
#include "interchange/abc_export.h"
#include "interchange/abc_writer.h"
#include "model/frame.h"
#include "model/score.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InstallQuietBoxes();
    const std::string path = fuzz::WriteScratchFile("older.svd", data, size);
    Score score;
    AllocateStave(score, 0);
    if (ScoreFileKind(path, false) == 0)
        ReadBinaryScore(path, score, FrameSettings{});
    // The reader's own checks are what is tested here, so the kind test is
    // also passed over once.
    ResetScore(score);
    AllocateStave(score, 0);
    const FrameSettings settings;
    if (!ReadBinaryScore(path, score, settings).ok)
        return 0;
    const AbcScoreSource source = AbcSourceOfScore(score, settings);
    WriteAbcTune(source, ProposedAbcTuneFields(source));
    return 0;
}
