// The text score reader on a coded file: the input's first byte picks the
// key, the rest is the plain file, which is coded as a save codes it and
// then read back, so the reader's decoding and its parsing are both
// reached. The decoder also gets the raw input, as a damaged coded line.

#include "fuzz_support.h"

#include "files/line_codec.h"
#include "files/score_reader.h"
#include "model/frame.h"
#include "model/score.h"

#include <string_view>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    fuzz::InstallQuietBoxes();
    // The key letters of saved files: a to y and N to Y.
    const int pick = data[0] % 37;
    const std::int32_t key = pick < 25 ? 'a' + pick : 'N' + (pick - 25);
    const std::string_view plain(reinterpret_cast<const char*>(data + 1), size - 1);

    DecodeLine(plain, key);

    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= plain.size()) {
        std::size_t end = plain.find('\n', start);
        if (end == std::string_view::npos)
            end = plain.size();
        std::string line(plain.substr(start, end - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    const std::string coded = EncodeScoreLines(lines, key);
    const std::string path =
        fuzz::WriteScratchFile("coded.scv", reinterpret_cast<const std::uint8_t*>(coded.data()), coded.size());
    Score score;
    AllocateStave(score, 0);
    try {
        ReadScoreFile(path, score, FrameSettings{});
    } catch (const std::system_error&) {
    }
    return 0;
}
