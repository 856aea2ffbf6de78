// scvtool-draw: the drawing commands of scvtool, which starts this program
// with its own arguments for them (`scvtool --help` lists them).
#include "tools/scvtool/draw/drawing_commands.h"

#include "model/chord_layout.h"
#include "platform/heap.h"

#include <cstdio>
#include <cstring>

namespace scvtool {
namespace {

struct DrawingCommand {
    const char* name;
    int (*run)(const Args& args);
};

const DrawingCommand kDrawingCommands[] = {
    {"glyphs", RunGlyphs},
    {"render", RunRender},
    {"layout-dump", RunLayoutDump},
    {"print", RunPrint},
};

} // namespace
} // namespace scvtool

int main(int argc, char** argv)
{
    using namespace scvtool;
    platform::KeepFreedMemory();
    InstallChordLayout();
    if (argc >= 2)
        for (const DrawingCommand& c : kDrawingCommands)
            if (!std::strcmp(argv[1], c.name))
                return c.run(Args(argv + 2, argv + argc));
    std::fprintf(stderr, "scvtool-draw: runs the drawing commands of scvtool (see scvtool --help)\n");
    return 2;
}
