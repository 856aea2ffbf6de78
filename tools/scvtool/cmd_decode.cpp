// scvtool decode: the plain lines of a coded (or plain) text score file.
#include "tools/scvtool/commands.h"

#include "files/line_codec.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace scvtool {

int RunDecode(FrameSettings&, const Args& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: scvtool decode IN\n");
        return 2;
    }
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "scvtool: cannot open %s\n", args[0].c_str());
        return 1;
    }
    std::string line;
    std::int32_t key = 0;
    bool first = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (first) {
            key = KeyOfSignature(line);
            first = false;
        } else if (key != 0) {
            // Decoding pads to whole groups of four; the padding is not the
            // line's.
            line = DecodeLine(line, key);
            line.erase(line.find_last_not_of(' ') + 1);
        }
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}

} // namespace scvtool
