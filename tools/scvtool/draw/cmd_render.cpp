// scvtool render: load a score file the way the score window does (named
// staves, pagination, bar numbers) and draw one page as the window draws it:
// the page image on screen, or with --print the print image as printing
// makes it.
#include "tools/scvtool/draw/drawing_commands.h"
#include "tools/scvtool/draw/tool_application.h"
#include "tools/scvtool/score_tool.h"

#include "render/gui/picture_file.h"
#include "window/gui/page_render.h"

#include <QApplication>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace scvtool {

int RunRender(FrameSettings& settings, const Args& args)
{
    bool print = false;
    Args rest;
    for (const std::string& a : args) {
        if (a == "--print")
            print = true;
        else
            rest.push_back(a);
    }
    char* end = nullptr;
    const long page = rest.size() == 3 ? std::strtol(rest[1].c_str(), &end, 10) : -1;
    if (rest.size() != 3 || !end || *end != '\0' || page < 0) {
        std::fprintf(stderr, "usage: scvtool render FILE PAGE OUT.png [--print]\n");
        return 2;
    }

    const auto app = MakeToolApplication<QApplication>();

    ToolBoxes boxes;
    const RenderedPage rendered = RenderScorePage(settings, rest[0], int(page), print);
    if (!rendered.ok) {
        std::fprintf(stderr, "scvtool: %s\n", rendered.error.c_str());
        return 1;
    }
    std::string error;
    if (!WritePngFile(rendered.image, rest[2], error)) {
        std::fprintf(stderr, "scvtool: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: page %ld of %d, %d x %d pixels\n", rest[2].c_str(), page, rendered.pageCount,
                rendered.image.width(), rendered.image.height());
    return 0;
}

} // namespace scvtool
