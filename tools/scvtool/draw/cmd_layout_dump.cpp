// scvtool layout-dump: load a score file as the score window does, draw
// every page once and print the laid-out positions, one line per page,
// stave and object.
#include "tools/scvtool/draw/drawing_commands.h"
#include "tools/scvtool/score_tool.h"
#include "tools/scvtool/draw/tool_application.h"

#include "window/gui/page_render.h"

#include <QApplication>

#include <cstdio>

namespace scvtool {

int RunLayoutDump(FrameSettings& settings, const Args& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: scvtool layout-dump FILE\n");
        return 2;
    }
    const auto app = MakeToolApplication<QApplication>();
    ToolBoxes boxes;
    const LayoutDump dump = LayoutDumpOfFile(settings, args[0]);
    if (!dump.ok) {
        std::fprintf(stderr, "scvtool: %s\n", dump.error.c_str());
        return 1;
    }
    for (const std::string& line : dump.lines)
        std::printf("%s\n", line.c_str());
    return 0;
}

} // namespace scvtool
