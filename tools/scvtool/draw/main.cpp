// scvtool-draw: the drawing commands of scvtool, which starts this program
// with its own arguments for them (`scvtool --help` lists them).
#include "tools/scvtool/draw/drawing_commands.h"

#include "model/frame.h"

#include <cstdio>
#include <iterator>

namespace scvtool {
namespace {

// Their usage and summary are in scvtool's table.
const Command kDrawingCommands[] = {
    {"glyphs", "", "", RunGlyphs},
    {"render", "", "", RunRender},
    {"layout-dump", "", "", RunLayoutDump},
    {"print", "", "", RunPrint},
};

} // namespace
} // namespace scvtool

int main(int argc, char** argv)
{
    using namespace scvtool;
    // The settings every command runs on, and the score window the drawing
    // commands draw in.
    FrameSettings settings;
    StartToolProgram(settings);
    if (argc >= 2)
        if (const Command* c = FindCommand(std::begin(kDrawingCommands), std::end(kDrawingCommands), argv[1]))
            return c->run(settings, Args(argv + 2, argv + argc));
    std::fprintf(stderr, "scvtool-draw: runs the drawing commands of scvtool (see scvtool --help)\n");
    return 2;
}
